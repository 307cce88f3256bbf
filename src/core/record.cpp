#include "record.h"

#include <charconv>
#include <cstdio>

namespace {

constexpr std::size_t FixedFields = 8; // before the questions' ticks
constexpr std::size_t NamePartLength = 32;

std::vector<std::string> HeaderFields()
{
    std::vector<std::string> fields{"Дата и время", "Компьютер", "Пользователь", "Фамилия и имя",
                                    "Верно отмечено", "Из", "Процент", "Пропущенные вопросы"};
    for (std::uint16_t n = 1; n <= QuestionCount; ++n)
        fields.push_back("Вопрос " + std::to_string(n));
    return fields;
}

std::string Row(const std::vector<std::string> &fields)
{
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i != 0)
            row += ';';
        row += CsvField(fields[i]);
    }
    return row + "\r\n";
}

bool NeedsGuard(std::string_view text)
{
    return !text.empty() && std::string_view("=+-@\t\r'").find(text.front()) != std::string_view::npos;
}

std::string Joined(const std::vector<std::string> &parts, std::string_view separator)
{
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i != 0)
            joined += separator;
        joined += parts[i];
    }
    return joined;
}

std::string TickText(const std::vector<std::uint8_t> &ticked)
{
    std::vector<std::string> numbers;
    for (std::uint8_t k : ticked)
        numbers.push_back(std::to_string(k));
    // Comma and space: a spreadsheet in a Russian locale would read "1,3" as a number.
    return Joined(numbers, ", ");
}

std::string Two(int v)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02d", v);
    return text;
}

std::string Stamp(const TStamp &w, char dateTime, char timeSeparator)
{
    char year[8];
    std::snprintf(year, sizeof year, "%04d", w.year);
    return std::string(year) + '-' + Two(w.month) + '-' + Two(w.day) + dateTime + Two(w.hour) + timeSeparator
        + Two(w.minute) + timeSeparator + Two(w.second);
}

// Only [A-Za-z0-9-] survives in a file name; any other character, however many
// bytes it takes in UTF-8, becomes one '_'.
std::string NamePart(std::string_view text)
{
    std::string part;
    std::size_t characters = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) == 0x80)
            continue; // the rest of a character already replaced
        if (characters == NamePartLength)
            break;
        ++characters;
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        part += kept ? static_cast<char>(c) : '_';
    }
    return part;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Splits CSV rows ending in CRLF into fields; false on anything else.
bool SplitRows(std::string_view text, std::vector<std::vector<std::string>> &rows)
{
    std::size_t i = 0;
    while (i < text.size()) {
        std::vector<std::string> fields;
        for (;;) {
            std::string field;
            if (i < text.size() && text[i] == '"') {
                ++i;
                for (;;) {
                    if (i == text.size())
                        return false; // an unclosed quote
                    if (text[i] == '"') {
                        if (i + 1 < text.size() && text[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    field += text[i++];
                }
            } else {
                while (i < text.size() && text[i] != ';' && text[i] != '\r') {
                    if (text[i] == '"' || text[i] == '\n')
                        return false;
                    field += text[i++];
                }
            }
            fields.push_back(std::move(field));
            if (i < text.size() && text[i] == ';') {
                ++i;
                continue;
            }
            if (text.substr(i, 2) != "\r\n")
                return false;
            i += 2;
            break;
        }
        rows.push_back(std::move(fields));
    }
    return true;
}

std::string Unguarded(std::string field)
{
    if (!field.empty() && field.front() == '\'')
        field.erase(0, 1);
    return field;
}

bool ParseNumber(std::string_view text, std::uint16_t &value)
{
    if (text.empty() || (text.size() > 1 && text.front() == '0'))
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool ParseStamp(std::string_view text, TStamp &w)
{
    constexpr std::string_view shape = "dddd-dd-dd dd:dd:dd";
    if (text.size() != shape.size())
        return false;
    for (std::size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == 'd' ? !IsDigit(text[i]) : text[i] != shape[i])
            return false;
    const auto at = [&](std::size_t from, std::size_t count) {
        int v = 0;
        for (std::size_t i = from; i < from + count; ++i)
            v = v * 10 + (text[i] - '0');
        return v;
    };
    w = {at(0, 4), at(5, 2), at(8, 2), at(11, 2), at(14, 2), at(17, 2)};
    return w.month >= 1 && w.month <= 12 && w.day >= 1 && w.day <= 31 && w.hour <= 23 && w.minute <= 59
        && w.second <= 60;
}

// "", "2" or "1, 3, 5": option numbers 1 to 5, ascending.
bool ParseTicks(std::string_view text, std::vector<std::uint8_t> &ticked)
{
    if (text.empty())
        return true;
    for (std::size_t i = 0;; i += 3) {
        if (i >= text.size() || text[i] < '1' || text[i] > '0' + MaxAnswers)
            return false;
        const auto k = static_cast<std::uint8_t>(text[i] - '0');
        if (!ticked.empty() && k <= ticked.back())
            return false;
        ticked.push_back(k);
        if (i + 1 == text.size())
            return true;
        if (text.substr(i + 1, 2) != ", ")
            return false;
    }
}

TParsedRecord Failed(std::string error)
{
    TParsedRecord parsed;
    parsed.error = std::move(error);
    return parsed;
}

} // namespace

TRecord RecordOfRun(const TStamp &when, std::string computer, std::string user, std::string name)
{
    TRecord record;
    record.when = when;
    record.computer = std::move(computer);
    record.user = std::move(user);
    record.name = std::move(name);
    const TScore score = CountScore();
    record.got = score.got;
    record.total = score.total;
    record.percent = ScorePercent(score.got, score.total);
    record.missed = MissedLines(QuestionCount);
    for (std::uint16_t n = 1; n <= QuestionCount; ++n)
        for (std::uint8_t k = 1; k <= Bilets[n].AnsCount; ++k)
            if (Bilets[n].Answers[k].Chosen)
                record.ticked[n - 1].push_back(k);
    return record;
}

std::string RecordHeaderRow()
{
    return Row(HeaderFields());
}

std::string RecordRow(const TRecord &r)
{
    std::vector<std::string> fields{StampText(r.when), r.computer, r.user, r.name, std::to_string(r.got),
                                    std::to_string(r.total), std::to_string(r.percent), Joined(r.missed, "\n")};
    for (const std::vector<std::uint8_t> &ticked : r.ticked)
        fields.push_back(TickText(ticked));
    return Row(fields);
}

std::string RecordFile(const TRecord &record)
{
    return std::string(Utf8Bom) + RecordHeaderRow() + RecordRow(record);
}

TParsedRecord ParseRecord(std::string_view file)
{
    if (!file.starts_with(Utf8Bom))
        return Failed("нет метки UTF-8 в начале файла");
    std::vector<std::vector<std::string>> rows;
    if (!SplitRows(file.substr(Utf8Bom.size()), rows))
        return Failed("файл не в формате CSV записи");
    if (rows.size() != 2)
        return Failed("в файле " + std::to_string(rows.size()) + " строк вместо двух");
    if (rows[0] != HeaderFields())
        return Failed("не тот заголовок");
    std::vector<std::string> &fields = rows[1];
    if (fields.size() != FixedFields + QuestionCount)
        return Failed("в записи " + std::to_string(fields.size()) + " полей вместо "
                      + std::to_string(FixedFields + QuestionCount));
    for (std::string &field : fields)
        field = Unguarded(std::move(field));

    TParsedRecord parsed;
    TRecord &r = parsed.record;
    if (!ParseStamp(fields[0], r.when))
        return Failed("неверные дата и время: " + fields[0]);
    r.computer = fields[1];
    r.user = fields[2];
    r.name = fields[3];
    if (!ParseNumber(fields[4], r.got) || !ParseNumber(fields[5], r.total) || !ParseNumber(fields[6], r.percent))
        return Failed("неверный счёт");
    if (r.got > r.total || r.percent != ScorePercent(r.got, r.total))
        return Failed("счёт не сходится с процентом");
    for (std::size_t from = 0; !fields[7].empty();) {
        const std::size_t end = fields[7].find('\n', from);
        r.missed.push_back(fields[7].substr(from, end - from));
        if (end == std::string::npos)
            break;
        from = end + 1;
    }
    for (std::uint16_t n = 1; n <= QuestionCount; ++n)
        if (!ParseTicks(fields[FixedFields + n - 1], r.ticked[n - 1]))
            return Failed("неверные ответы на вопрос " + std::to_string(n));
    parsed.ok = true;
    return parsed;
}

std::string CsvField(std::string_view text)
{
    std::string field = NeedsGuard(text) ? "'" : "";
    field += text;
    if (field.find_first_of(";\"\r\n") == std::string::npos)
        return field;
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string StampText(const TStamp &when)
{
    return Stamp(when, ' ', ':');
}

std::string RecordFileName(const TStamp &when, std::string_view computer, std::string_view user,
                           std::string_view randomHex)
{
    return Stamp(when, '_', '-') + '_' + NamePart(computer) + '_' + NamePart(user) + '_' + std::string(randomHex)
        + ".csv";
}

std::string TemporaryFileName(std::string_view recordFileName)
{
    return '.' + std::string(recordFileName) + ".tmp";
}

bool IsRecordFileName(std::string_view name)
{
    constexpr std::string_view shape = "dddd-dd-dd_dd-dd-dd_";
    if (name.size() < shape.size() + 4 || !name.ends_with(".csv"))
        return false;
    for (std::size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == 'd' ? !IsDigit(name[i]) : name[i] != shape[i])
            return false;
    return true;
}
