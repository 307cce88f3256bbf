#pragma once
// The teacher's table of a class: every record file of the results folder,
// read or not, newest first, and the combined CSV of those read.

#include "record.h"

#include <string>
#include <string_view>
#include <vector>

// The combined table's file in the results folder; its name is no record's.
inline constexpr std::string_view ClassResultsFileName = "class-results.csv";

struct TClassEntry {
    std::string file; // the record's file name in the folder
    TParsedRecord parsed;
};

// Newest first by the record's time; a record that does not read, by the
// time its file name gives; the same second by file name, so that the order
// never depends on the folder's listing.
void SortNewestFirst(std::vector<TClassEntry> &entries);

// The time of a record file by its name, "YYYY-MM-DD HH:MM:SS" as the record
// shows it.
std::string StampTextOfFileName(std::string_view fileName);

// The combined CSV: the byte-order mark, the records' header row, then the
// row of each record read, in the entries' order. A record that does not read
// has no row: it is no record's content.
std::string ClassResultsFile(const std::vector<TClassEntry> &entries);
