/*
 * Builds the two printable office reports over datasets. addressBook fills a TableFrame with seven
 * columns and gives the cells to a TableReport through a callback. notes returns a NotesReport,
 * which paints one page per note row itself. Both read values through cell, which finds a field by
 * name and prints dates as yyyy-MM-dd. Each report holds its dataset by reference, so the dataset
 * must outlive the report.
 */
#include "tools/officereports.h"

#include "data/engine/dataset.h"
#include "report/tablelayout.h"
#include "report/tablereport.h"

#include <QDateTime>

namespace officereports {

namespace {

// The page-number footer shared by both reports: PageToken marks where the number goes.
// paintFooter replaces it for each page, and the table report receives it through footerCentre.
const QString kPageFooter = QStringLiteral("第") + report::PageToken + QStringLiteral("页");

/// A stored value as the reports print it: dates as "yyyy-MM-dd".
QString printed(const QVariant& value)
{
    // Date-times lose their time part, so a value stored with a time prints the same as a plain
    // date; any other type falls back to QVariant::toString.
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        return value.toString();
    }
}

QString cell(engine::Dataset& data, int row, const QString& field)
{
    // Looks the column up by name on each call, then reads that column of the given row through
    // peek.
    return printed(data.peek(row, data.fieldIndex(field)));
}

class NotesReport : public report::Report
{
public:
    explicit NotesReport(engine::Dataset& notes) : m_notes(notes) {}

    QString title() const override { return QStringLiteral("日常记事"); }

    void paint(report::Canvas& canvas) const override
    {
        const int count = m_notes.rowCount();
        // An empty list still gives a page, so the preview has something to show.
        for (int row = 0; row < qMax(1, count); ++row) {
            // Each page gets its footer before the note, whether or not a note row exists for it.
            canvas.startPage();
            paintFooter(canvas);
            if (row < count) {
                paintNote(canvas, row);
            }
        }
    }

private:
    // The same margin on all four sides, converted once at compile time; both the width and the
    // footer's bottom line subtract it.
    static constexpr double kMargin = report::pixelsFromCm(2.0);

    // Page width less the left and right margins; every text line and the comments box span
    // exactly this.
    double width(report::Canvas& canvas) const { return canvas.pageSize().width() - 2 * kMargin; }

    void paintFooter(report::Canvas& canvas) const
    {
        const QFont font = canvas.font(QStringLiteral("宋体"), 9);
        const double line = canvas.lineHeight(font);
        // Works on a copy because replace changes the string in place, and kPageFooter must keep
        // its token for the next page.
        const QString footer = QString(kPageFooter).replace(report::PageToken, QString::number(canvas.pageNumber()));
        canvas.text(QRectF(kMargin, canvas.pageSize().height() - kMargin - line, width(canvas), line), footer, font,
                    Qt::AlignHCenter | Qt::AlignVCenter);
    }

    void paintNote(report::Canvas& canvas, int row) const
    {
        const double w = width(canvas);
        double top = kMargin;
        const QFont body = canvas.font(QStringLiteral("宋体"), 11);
        const double line = canvas.lineHeight(body);
        // The heading line is the note's sort value plus a fixed suffix, followed by a rule of 26
        // '=' characters.
        canvas.text(QRectF(kMargin, top, w, line), cell(m_notes, row, QStringLiteral("sort")) + QStringLiteral(" 之"),
                    body, Qt::AlignLeft | Qt::AlignVCenter);
        top += line;
        canvas.text(QRectF(kMargin, top, w, line), QString(26, u'='), body, Qt::AlignLeft | Qt::AlignVCenter);
        top += line + 8;
        const QFont large = canvas.font(QStringLiteral("黑体"), 20, true);
        const double titleLine = canvas.lineHeight(large);
        // A title wider than the page goes on over further lines in its large type, never cut.
        const QStringList titleLines =
            report::wrapLines(cell(m_notes, row, QStringLiteral("caption")), w,
                              [&canvas, &large](const QString& text) { return canvas.textWidth(large, text); });
        // Each wrapped piece is centred on a line of the large font's height, so top ends below
        // the last piece whatever the count.
        for (const QString& titleText : titleLines) {
            canvas.text(QRectF(kMargin, top, w, titleLine), titleText, large, Qt::AlignHCenter | Qt::AlignVCenter);
            top += titleLine;
        }
        top += 4;
        // The date line, right-aligned, sits 4 below the title block.
        canvas.text(QRectF(kMargin, top, w, line),
                    QStringLiteral("日期：") + cell(m_notes, row, QStringLiteral("date")), body,
                    Qt::AlignRight | Qt::AlignVCenter);
        top += line + 8;
        const QFont footer = canvas.font(QStringLiteral("宋体"), 9);
        // The box stops 8 above the footer line, measured with the footer's own 9-point font so it
        // stays in step with paintFooter.
        const double bottom = canvas.pageSize().height() - kMargin - canvas.lineHeight(footer) - 8;
        const QRectF box(kMargin, top, w, bottom - top);
        canvas.frame(box);
        // Comments are inset 8 on every side inside the frame and are word-wrapped to its width.
        canvas.text(box.adjusted(8, 8, -8, -8), cell(m_notes, row, QStringLiteral("comments")), body,
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
    }

    engine::Dataset& m_notes;
};

} // namespace

// The address book as a generic table: the frame holds the title, header and footer, and the
// column list pairs each heading with a dataset field.
std::unique_ptr<report::Report> addressBook(engine::Dataset& adbkquery, const QDate& printDate)
{
    report::TableFrame frame;
    frame.title = QStringLiteral("我的通讯录");
    frame.titleFamily = QStringLiteral("隶书");
    frame.titlePoints = 22;
    frame.ruleLength = 37;
    frame.headerRight = QStringLiteral("打印日期：") + printDate.toString(QStringLiteral("yyyy-MM-dd"));
    frame.footerCentre = kPageFooter;
    // No layout prescribes these widths: the columns share the page by what they hold.
    frame.columnsFromContent = true;

    // Heading, field name and width sit side by side, so the i-th entry becomes both table column
    // i and field i.
    const struct
    {
        const char* title;
        const char* field;
        double width;
    } columns[] = {{"姓名", "name", 80},        {"性别", "sex", 36},       {"家庭电话", "phone1", 100},
                   {"工作电话", "phone2", 100}, {"联系电话", "call", 100}, {"手机", "mphone", 100},
                   {"电子邮件", "email", 124}};
    QList<report::TableColumn> tableColumns;
    QStringList fields;
    for (const auto& column : columns) {
        tableColumns.append({QString::fromUtf8(column.title), column.width});
        fields << QString::fromLatin1(column.field);
    }
    // The callback captures a pointer and a copy of the field names, so it stays usable after this
    // function returns for as long as the dataset lives; the row count is fixed here.
    engine::Dataset* data = &adbkquery;
    report::TableRows rows{adbkquery.rowCount(),
                           [data, fields](int row, int column) { return cell(*data, row, fields.value(column)); }};
    return std::make_unique<report::TableReport>(frame, tableColumns, rows);
}

std::unique_ptr<report::Report> notes(engine::Dataset& notequery)
{
    // No data is read here; NotesReport reads its rows when it paints.
    return std::make_unique<NotesReport>(notequery);
}

} // namespace officereports
