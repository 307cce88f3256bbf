#include "classresults.h"

#include <algorithm>
#include <tuple>

std::string StampTextOfFileName(std::string_view fileName)
{
    // YYYY-MM-DD_HH-MM-SS_…, which IsRecordFileName has checked.
    std::string text(fileName.substr(0, 19));
    if (text.size() == 19) {
        text[10] = ' ';
        text[13] = ':';
        text[16] = ':';
    }
    return text;
}

void SortNewestFirst(std::vector<TClassEntry> &entries)
{
    const auto key = [](const TClassEntry &e) {
        return std::make_tuple(e.parsed.ok ? StampText(e.parsed.record.when) : StampTextOfFileName(e.file),
                               std::string_view(e.file));
    };
    std::sort(entries.begin(), entries.end(),
              [&](const TClassEntry &a, const TClassEntry &b) { return key(a) > key(b); });
}

std::string ClassResultsFile(const std::vector<TClassEntry> &entries)
{
    std::string file(Utf8Bom);
    file += RecordHeaderRow();
    for (const TClassEntry &e : entries)
        if (e.parsed.ok)
            file += RecordRow(e.parsed.record);
    return file;
}
