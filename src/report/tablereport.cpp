/*
 * Paints a table report: a page header and footer, a title block on the first page, and a bordered
 * table whose cells are read through TableRows from a list or an item model. paint takes the
 * column widths from the design or from the content and groups the columns into bands that fit
 * across the page. For each band it paints pages that repeat the heading row and hold as many
 * whole rows as fit between header and footer. rowLines wraps a row's cells and gives the row's
 * height, and paintRow draws from that result, so both must get the same band and widths. Page
 * numbers come from the canvas, so each page is started before its frame is painted.
 */
#include "report/tablereport.h"

#include "report/tablelayout.h"

#include <QAbstractItemModel>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

constexpr double kCellPadding = 2; // the grids' own inset of a cell's text
constexpr double kRowPadding = 6;
constexpr double kGap = 8; // between header, title, table and footer
constexpr double kSmallestPoints = 8;

QString withPage(QString text, int page)
{
    // Every token is replaced, so "第[PAGE#]页" on page 3 reads "第3页".
    return text.replace(PageToken, QString::number(page));
}

} // namespace

TableRows TableRows::fromList(const QList<QStringList>& rows)
{
    // A row or column outside the list reads as an empty string.
    return {int(rows.size()), [rows](int row, int column) { return rows.value(row).value(column); }};
}

TableRows TableRows::fromModel(const QAbstractItemModel& model)
{
    // Only a pointer is kept, so the model must outlive the returned rows.
    const QAbstractItemModel* source = &model;
    return {model.rowCount(), [source](int row, int column) {
                return source->data(source->index(row, column), Qt::DisplayRole).toString();
            }};
}

TableRows TableRows::fromModel(std::shared_ptr<const QAbstractItemModel> model)
{
    TableRows rows = fromModel(*model);
    // The shared pointer rides along in the new function, so the model lives as long as the rows'
    // text does.
    rows.text = [model, read = std::move(rows.text)](int row, int column) { return read(row, column); };
    return rows;
}

TableReport::TableReport(TableFrame frame, QList<TableColumn> columns, TableRows rows)
    : m_frame(std::move(frame)), m_columns(std::move(columns)), m_rows(std::move(rows))
{
}

QPageLayout TableReport::pageLayout() const
{
    // Only the orientation comes from the frame; the paper is A4 with zero margins.
    return QPageLayout(QPageSize(QPageSize::A4), m_frame.orientation, QMarginsF(0, 0, 0, 0));
}

QFont TableReport::bodyFont(const Canvas& canvas) const
{
    // The body font never goes below 8 points, whatever the frame asks for.
    return canvas.font(m_frame.bodyFamily, std::max(kSmallestPoints, m_frame.bodyPoints));
}

QList<double> TableReport::columnWidths(const Canvas& canvas) const
{
    QList<double> design;
    for (const TableColumn& column : m_columns) {
        design << column.width;
    }
    // Without content sizing the design is used as given, even when it is wider than the page.
    if (!m_frame.columnsFromContent) {
        return design;
    }
    const QFont font = bodyFont(canvas);
    QList<double> needed;
    for (int column = 0; column < m_columns.size(); ++column) {
        double widest = canvas.textWidth(font, m_columns[column].title);
        for (int row = 0; row < m_rows.count; ++row) {
            widest = std::max(widest, canvas.textWidth(font, m_rows.text(row, column)));
        }
        // A column needs its widest text, heading included, rounded up and padded on both sides.
        // This reads every cell once.
        needed << std::ceil(widest) + 2 * kCellPadding;
    }
    return contentWidths(design, needed, canvas.pageSize().width() - 2 * m_frame.margin);
}

QList<QList<int>> TableReport::columnBands(const QList<double>& widths, double available)
{
    QList<QList<int>> bands;
    double used = 0;
    for (int i = 0; i < widths.size(); ++i) {
        // Columns sized to fill the page exactly may add up a rounding error wider.
        if (bands.isEmpty() || (used + widths[i] > available + 1e-6 && !bands.last().isEmpty())) {
            bands.append(QList<int>());
            used = 0;
        }
        bands.last().append(i);
        used += widths[i];
    }
    return bands;
}

TableReport::RowLines TableReport::rowLines(const Canvas& canvas, const QList<int>& band, const QList<double>& widths,
                                            int row) const
{
    const QFont font = bodyFont(canvas);
    const TextMeasure measure = [&canvas, &font](const QString& text) { return canvas.textWidth(font, text); };
    RowLines lines;
    // wrapLines always returns at least one line, so the row has at least one line of height.
    int most = 1;
    for (int column : band) {
        // Row -1 is the heading row, read from the column titles.
        const QString text = row < 0 ? m_columns[column].title : m_rows.text(row, column);
        // Widths are indexed by column; the cells are stored by position in the band, which is how
        // paintRow reads them.
        lines.cells << wrapLines(text, widths[column] - 2 * kCellPadding, measure);
        most = std::max(most, int(lines.cells.last().size()));
    }
    // The row is as tall as its cell with the most lines, plus padding.
    lines.height = most * canvas.lineHeight(font) + kRowPadding;
    return lines;
}

void TableReport::paintPageFrame(Canvas& canvas) const
{
    const QFont font = canvas.font(m_frame.pageFamily, m_frame.pagePoints);
    const double m = m_frame.margin;
    const double width = canvas.pageSize().width() - 2 * m;
    const double line = canvas.lineHeight(font);
    const int page = canvas.pageNumber();
    const QRectF header(m, m, width, line);
    canvas.text(header, withPage(m_frame.headerLeft, page), font, Qt::AlignLeft | Qt::AlignVCenter);
    canvas.text(header, withPage(m_frame.headerRight, page), font, Qt::AlignRight | Qt::AlignVCenter);
    // The footer's line ends one margin above the bottom edge of the page.
    const QRectF footer(m, canvas.pageSize().height() - m - line, width, line);
    canvas.text(footer, withPage(m_frame.footerCentre, page), font, Qt::AlignHCenter | Qt::AlignVCenter);
    canvas.text(footer, withPage(m_frame.footerRight, page), font, Qt::AlignRight | Qt::AlignVCenter);
}

double TableReport::paintTitle(Canvas& canvas, double top) const
{
    const double m = m_frame.margin;
    const double width = canvas.pageSize().width() - 2 * m;
    if (!m_frame.title.isEmpty()) {
        const QFont font = canvas.font(m_frame.titleFamily, m_frame.titlePoints);
        const double height = canvas.lineHeight(font);
        canvas.text(QRectF(m, top, width, height), m_frame.title, font, Qt::AlignHCenter | Qt::AlignVCenter);
        top += height;
    }
    const QFont small = canvas.font(m_frame.pageFamily, m_frame.pagePoints);
    const double line = canvas.lineHeight(small);
    if (m_frame.ruleLength > 0) {
        // The rule uses the body size as given, without the body font's 8-point floor.
        const QFont ruleFont = canvas.font(m_frame.bodyFamily, m_frame.bodyPoints);
        const double height = canvas.lineHeight(ruleFont);
        canvas.text(QRectF(m, top, width, height), QString(m_frame.ruleLength, u'='), ruleFont,
                    Qt::AlignHCenter | Qt::AlignVCenter);
        top += height;
    }
    if (!m_frame.note.isEmpty()) {
        canvas.text(QRectF(m, top, width, line), m_frame.note, small, Qt::AlignRight | Qt::AlignVCenter);
        top += line;
    }
    return top + kGap;
}

double TableReport::paintRow(Canvas& canvas, const QList<int>& band, const QList<double>& widths, double top,
                             const RowLines& lines, int row) const
{
    const QFont font = bodyFont(canvas);
    const double lineHeight = canvas.lineHeight(font);
    double x = m_frame.margin;
    for (int i = 0; i < band.size(); ++i) {
        const int column = band[i];
        const QRectF cell(x, top, widths[column], lines.height);
        canvas.frame(cell);
        // Headings are always centred; body cells follow their column's alignment.
        const Qt::Alignment alignment = row < 0 ? Qt::AlignHCenter : m_columns[column].alignment;
        // The cell's lines stand as one block in the middle of the row's height.
        const QStringList& cellLines = lines.cells[i];
        // In a row of three lines, a one-line cell starts (2 × lineHeight + 6) / 2 below the row's
        // top.
        double lineTop = top + (lines.height - cellLines.size() * lineHeight) / 2;
        for (const QString& line : cellLines) {
            canvas.text(QRectF(x + kCellPadding, lineTop, widths[column] - 2 * kCellPadding, lineHeight), line, font,
                        int(alignment | Qt::AlignVCenter) | Qt::TextSingleLine);
            lineTop += lineHeight;
        }
        x += widths[column];
    }
    return top + lines.height;
}

void TableReport::paint(Canvas& canvas) const
{
    const double m = m_frame.margin;
    const QFont pageFont = canvas.font(m_frame.pageFamily, m_frame.pagePoints);
    const double pageLine = canvas.lineHeight(pageFont);
    const double bodyTop = m + pageLine + kGap;
    // The body runs between the header and footer lines, with a gap next to each.
    const double bodyBottom = canvas.pageSize().height() - m - pageLine - kGap;
    const QList<double> widths = columnWidths(canvas);
    const QList<QList<int>> bands = columnBands(widths, canvas.pageSize().width() - 2 * m);

    bool first = true;
    for (const QList<int>& band : bands) {
        const RowLines headings = rowLines(canvas, band, widths, -1);
        int row = 0;
        do {
            canvas.startPage();
            paintPageFrame(canvas);
            // The title goes only on the first page of the whole report, not on the first page of
            // each band.
            double top = first ? paintTitle(canvas, bodyTop) : bodyTop;
            first = false;
            // Each page of a band begins with the heading row.
            top = paintRow(canvas, band, widths, top, headings, -1);
            // At least one row goes on every page, so a page too small for any still ends; a row
            // never parts over two pages.
            bool placed = false;
            while (row < m_rows.count) {
                const RowLines lines = rowLines(canvas, band, widths, row);
                // A row that does not fit is measured again at the top of the next page, because
                // `row` has not moved on.
                if (placed && top + lines.height > bodyBottom) {
                    break;
                }
                top = paintRow(canvas, band, widths, top, lines, row++);
                placed = true;
            }
        } while (row < m_rows.count);
    }
    // With no columns there are no bands, yet one page with the frame and title is still painted.
    if (bands.isEmpty()) {
        canvas.startPage();
        paintPageFrame(canvas);
        paintTitle(canvas, bodyTop);
    }
}

} // namespace report
