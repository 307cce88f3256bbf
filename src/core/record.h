#pragma once
// One finished run as a record for the teacher: its CSV text (UTF-8 with a
// byte-order mark, ';' between fields, CRLF line ends, a header row in
// Russian, then the run's row), the parser that reads one back, and the
// record file's name. No file is touched here.

#include "quiz.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Local date and time of a run, to the second.
struct TStamp {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    friend bool operator==(const TStamp &, const TStamp &) = default;
};

struct TRecord {
    TStamp when;
    std::string computer;
    std::string user; // the operating system's user
    std::string name; // the name asked; empty if not asked
    std::uint16_t got = 0;
    std::uint16_t total = 0;
    std::uint16_t percent = 0;
    std::vector<std::string> missed; // the results window's lines
    std::array<std::vector<std::uint8_t>, QuestionCount> ticked; // [n - 1]: question n's ticked options
    friend bool operator==(const TRecord &, const TRecord &) = default;
};

// The finished run in the bank (score, missed list, ticks) as a record.
TRecord RecordOfRun(const TStamp &when, std::string computer, std::string user, std::string name);

inline constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
// Rows end in CRLF. A file of records is Utf8Bom, the header row, then rows.
std::string RecordHeaderRow();
std::string RecordRow(const TRecord &record);
// A record's whole file: the mark, the header row, the record's row.
std::string RecordFile(const TRecord &record);

struct TParsedRecord {
    bool ok = false;
    TRecord record;
    std::string error; // in Russian, for the teacher, when !ok
};
// Reads back a record's whole file as RecordFile writes it; anything else is
// an error.
TParsedRecord ParseRecord(std::string_view file);

// One CSV field: quoted when it holds ';', '"', CR or LF, quotes doubled. A
// text a spreadsheet would take for a formula (starting with = + - @, a tab
// or CR) or starting with an apostrophe gets an apostrophe in front, which
// the parser takes off: a student's name never runs in the teacher's table.
std::string CsvField(std::string_view text);

// "YYYY-MM-DD HH:MM:SS", as the record shows the time.
std::string StampText(const TStamp &when);
// "YYYY-MM-DD_HH-MM-SS_<computer>_<user>_<random>.csv", computer and user
// reduced to [A-Za-z0-9-] (any other character '_') and cut to 32 characters.
std::string RecordFileName(const TStamp &when, std::string_view computer, std::string_view user,
                           std::string_view randomHex);
// The name a record is written under before it is renamed: it starts with a
// dot and does not end in ".csv", so it never looks like a record.
std::string TemporaryFileName(std::string_view recordFileName);
// Whether a file in the folder is a record by its name alone.
bool IsRecordFileName(std::string_view fileName);
