#include "Unit4.h"

#include "appearance.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeySequence>
#include <QSaveFile>
#include <QShortcut>

namespace {

// Far above any record (about 2 KB): a bigger file is no record of ours, and
// is not read whole into memory.
constexpr qint64 MaxRecordBytes = 1 << 20;

// A cell sorted by a key of its own where its text would sort wrong
// ("9 из 60" after "32 из 60").
class KeyedItem : public QTableWidgetItem {
public:
    KeyedItem(const QString &text, const QString &key)
        : QTableWidgetItem(text)
    {
        setData(Qt::UserRole, key);
    }
    bool operator<(const QTableWidgetItem &other) const override
    {
        return data(Qt::UserRole).toString() < other.data(Qt::UserRole).toString();
    }
};

QString Padded(unsigned n)
{
    return QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
}

QString Q(const std::string &text)
{
    return QString::fromStdString(text);
}

// A record's file, or the reason it does not read.
TParsedRecord ReadRecord(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {false, {}, "файл не открывается: " + file.errorString().toStdString()};
    if (file.size() > MaxRecordBytes)
        return {false, {}, "файл слишком большой для записи"};
    const QByteArray bytes = file.read(MaxRecordBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return {false, {}, "файл не читается: " + file.errorString().toStdString()};
    return ParseRecord(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

} // namespace

TForm4::TForm4(const QString &folder, QWidget *parent)
    : QMainWindow(parent)
    , folder_(folder)
{
    UseWindowFont(this); // the system's faces without Cyrillic stood in for, as in the quiz's windows
    setupUi(this);
    // The numbers and the time take what they need; the names share the
    // rest, a long one cut short (its whole text in its tooltip).
    QHeaderView *header = Table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(ColComputer, QHeaderView::Stretch);
    header->setSectionResizeMode(ColName, QHeaderView::Stretch);
    header->setStretchLastSection(false);
    header->setSortIndicatorShown(true);
    connect(Table, &QTableWidget::itemActivated, this, [this](QTableWidgetItem *item) { openRecord(item->row()); });
    connect(RefreshButton, &QPushButton::clicked, this, &TForm4::LoadRecords);
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, this, &TForm4::LoadRecords);
    LoadRecords();
}

QString TForm4::combinedPath() const
{
    return QDir(folder_).filePath(QString::fromUtf8(ClassResultsFileName.data(), ClassResultsFileName.size()));
}

void TForm4::LoadRecords()
{
    entries_.clear();
    const QDir dir(folder_);
    const QString shown = QDir::toNativeSeparators(dir.absolutePath());
    if (!dir.exists() || !QFileInfo(dir.absolutePath()).isReadable()) {
        fillTable();
        FolderLabel->setText(QStringLiteral("Папка: %1").arg(shown));
        StatusLabel->setText(QStringLiteral("Папка не открывается: %1. Записей нет, сводная таблица не записана.")
                                 .arg(shown));
        return;
    }
    for (const QString &name : dir.entryList(QDir::Files | QDir::Readable | QDir::Hidden | QDir::System)) {
        const std::string file = name.toStdString();
        if (IsRecordFileName(file))
            entries_.push_back({file, ReadRecord(dir.filePath(name))});
    }
    // A record that cannot even be opened is still listed, by its name.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const std::string file = name.toStdString();
        if (IsRecordFileName(file) && !QFileInfo(dir.filePath(name)).isReadable())
            entries_.push_back({file, {false, {}, "нет права читать файл"}});
    }
    SortNewestFirst(entries_);
    const int unreadable = int(std::count_if(entries_.begin(), entries_.end(),
                                             [](const TClassEntry &e) { return !e.parsed.ok; }));
    fillTable();
    FolderLabel->setText(unreadable ? QStringLiteral("Папка: %1. Записей: %2, из них не читаются: %3.")
                                          .arg(shown)
                                          .arg(entries_.size())
                                          .arg(unreadable)
                                    : QStringLiteral("Папка: %1. Записей: %2.").arg(shown).arg(entries_.size()));
    writeCombined(unreadable);
}

void TForm4::fillTable()
{
    Table->setSortingEnabled(false); // rows stay where they are put
    Table->clearContents();
    Table->setRowCount(int(entries_.size()));
    for (int row = 0; row < int(entries_.size()); ++row) {
        const TClassEntry &e = entries_[std::size_t(row)];
        const QString file = Q(e.file);
        QTableWidgetItem *when = nullptr;
        if (e.parsed.ok) {
            const TRecord &r = e.parsed.record;
            when = new KeyedItem(Q(StampText(r.when)), Q(StampText(r.when)) + file);
            Table->setItem(row, ColComputer, new QTableWidgetItem(Q(r.computer)));
            Table->setItem(row, ColName, new QTableWidgetItem(Q(r.name.empty() ? r.user : r.name)));
            Table->setItem(row, ColScore, new KeyedItem(QStringLiteral("%1 из %2").arg(r.got).arg(r.total),
                                                        Padded(r.got) + Padded(r.total)));
            Table->setItem(row, ColPercent, new KeyedItem(QStringLiteral("%1%").arg(r.percent), Padded(r.percent)));
        } else {
            const QString stamp = Q(StampTextOfFileName(e.file));
            when = new KeyedItem(stamp, stamp + file);
            auto *what = new QTableWidgetItem(QStringLiteral("не читается: %1").arg(file));
            what->setToolTip(what->text() + QStringLiteral(": ") + Q(e.parsed.error));
            Table->setItem(row, ColComputer, what);
            Table->setItem(row, ColName, new QTableWidgetItem);
            Table->setItem(row, ColScore, new KeyedItem({}, {}));
            Table->setItem(row, ColPercent, new KeyedItem({}, {}));
        }
        when->setData(Qt::UserRole + 1, row); // the entry, wherever a sort puts the row
        Table->setItem(row, ColWhen, when);
    }
    Table->setSortingEnabled(true);
    Table->sortItems(ColWhen, Qt::DescendingOrder);
    if (Table->rowCount() > 0)
        Table->setCurrentCell(0, ColWhen);
    MissedLabel->setText(QStringLiteral("Пропущенные вопросы: откройте запись (Enter или двойной щелчок)"));
    Missed->clear();
    Missed->setAccessibleName(MissedLabel->text());
}

void TForm4::openRecord(int row)
{
    const QTableWidgetItem *when = Table->item(row, ColWhen);
    if (!when)
        return;
    const TClassEntry &e = entries_.at(std::size_t(when->data(Qt::UserRole + 1).toInt()));
    if (e.parsed.ok) {
        const TRecord &r = e.parsed.record;
        MissedLabel->setText(QStringLiteral("Пропущенные вопросы: %1, %2, %3 из %4")
                                 .arg(Q(r.name.empty() ? r.user : r.name), Q(StampText(r.when)))
                                 .arg(r.got)
                                 .arg(r.total));
        QStringList lines;
        for (const std::string &line : r.missed)
            lines << Q(line);
        Missed->setPlainText(lines.isEmpty() ? QStringLiteral("Пропущенных вопросов нет.") : lines.join('\n'));
    } else {
        MissedLabel->setText(QStringLiteral("Не читается: %1").arg(Q(e.file)));
        Missed->setPlainText(Q(e.parsed.error));
    }
    Missed->setAccessibleName(MissedLabel->text());
    Missed->moveCursor(QTextCursor::Start);
    Missed->setFocus(Qt::OtherFocusReason); // a screen reader reads the list at once
}

// Written whole under a temporary name, then put in place of the last one:
// a spreadsheet open on the old file never sees half a table.
void TForm4::writeCombined(int unreadable)
{
    const QString path = combinedPath();
    const QString shown = QDir::toNativeSeparators(path);
    const std::string content = ClassResultsFile(entries_);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(content.data(), qint64(content.size())) != qint64(content.size()) || !file.commit()) {
        StatusLabel->setText(QStringLiteral("Сводная таблица НЕ записана: %1 (%2).").arg(shown, file.errorString()));
        return;
    }
    QString status = QStringLiteral("Сводная таблица записана: %1").arg(shown);
    if (unreadable)
        status += QStringLiteral(" (без нечитаемых записей: %1)").arg(unreadable);
    StatusLabel->setText(status + '.');
}
