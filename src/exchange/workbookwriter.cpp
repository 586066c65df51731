/*
 * Writes export tables into an xlsx workbook through libxlsxwriter in constant-memory mode, every
 * cell a string in a text format. The constructor reserves a temporary name beside the target,
 * opens the workbook there and adds the first sheet. Both heading and record go through row, which
 * measures column widths from the early rows and writes the cells. startSheet applies the widths
 * and begins another sheet, and finish applies them, closes the workbook and renames it onto the
 * target. Library errors throw FileError naming the target, and the destructor closes an
 * unfinished workbook and removes the work file.
 */
#include "exchange/workbookwriter.h"

#include "platform/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace exporting {

namespace {

/// The longest text a spreadsheet cell holds.
constexpr qsizetype CellLimit = 32767;
/// Column widths follow the heading and the first rows, in characters (a Chinese one counts two).
constexpr unsigned MeasuredRows = 1000;
constexpr double NarrowestColumn = 8.43;
constexpr double WidestColumn = 60;

// Counts characters from U+2E80 upward as two columns and all others as one, so "张三ab" measures 6.
double displayWidth(const QString& text)
{
    double width = 0;
    for (const QChar c : text) {
        width += c.unicode() >= 0x2E80 ? 2 : 1;
    }
    return width;
}

[[noreturn]] void failed(const QString& path, const QString& reason)
{
    throw FileError(QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(path), reason));
}

} // namespace

WorkbookWriter::WorkbookWriter(const QString& path, const QString& sheetName) : m_path(path)
{
    // A name of our own beside the target, so that the finished workbook replaces it in one step.
    // The library creates the file itself, with the permissions any new file gets.
    {
        // The temporary file only reserves a unique name. It is removed when the block ends, and
        // the library then creates the workbook at m_workPath.
        QTemporaryFile work(
            QFileInfo(path).absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(QFileInfo(path).fileName())));
        if (!work.open()) {
            failed(path, work.errorString());
        }
        m_workPath = work.fileName();
    }

    lxw_workbook_options options = {};
    // In constant-memory mode rows must arrive in increasing order, which row() keeps by only ever
    // incrementing m_row.
    options.constant_memory = LXW_TRUE;
    m_workbook = workbook_new_opt(QFile::encodeName(m_workPath).constData(), &options);
    if (m_workbook != nullptr) {
        m_text = workbook_add_format(m_workbook);
    }
    if (m_text == nullptr) {
        failed(path, QStringLiteral("无法创建工作簿"));
    }
    format_set_num_format(m_text, "@");
    addSheet(sheetName);
}

void WorkbookWriter::addSheet(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    // An empty name passes null, so the library chooses its own sheet name.
    m_sheet = workbook_add_worksheet(m_workbook, name.isEmpty() ? nullptr : utf8.constData());
    if (m_sheet == nullptr) {
        failed(m_path, QStringLiteral("无法创建工作表“%1”").arg(name));
    }
    m_row = 0;
    m_widths.clear();
}

void WorkbookWriter::startSheet(const QString& name)
{
    // The finished sheet's widths must be set before addSheet replaces m_sheet and clears
    // m_widths.
    setColumnWidths();
    addSheet(name);
}

void WorkbookWriter::setColumnWidths()
{
    for (size_t column = 0; column < m_widths.size(); ++column) {
        worksheet_set_column(m_sheet, lxw_col_t(column), lxw_col_t(column), std::min(m_widths[column], WidestColumn),
                             nullptr);
    }
}

WorkbookWriter::~WorkbookWriter()
{
    if (m_workbook != nullptr) {
        // An export that failed: the library's close releases its memory and work files.
        workbook_close(m_workbook);
    }
    QFile::remove(m_workPath);
}

void WorkbookWriter::heading(const QStringList& captions)
{
    row(captions);
}

void WorkbookWriter::record(const QStringList& values)
{
    row(values);
}

void WorkbookWriter::row(const QStringList& texts)
{
    // Rows 0 to 1000 are measured, the heading included. Each width is the display width plus 2,
    // never below 8.43 and capped at 60 when applied: "工号" gives 6 and stays 8.43, while forty
    // Chinese characters give 82 and are capped at 60.
    if (m_row <= MeasuredRows) {
        m_widths.resize(std::max(m_widths.size(), size_t(texts.size())), NarrowestColumn);
        for (int column = 0; column < texts.size(); ++column) {
            m_widths[size_t(column)] = std::max(m_widths[size_t(column)], displayWidth(texts[column]) + 2);
        }
    }
    for (int column = 0; column < texts.size(); ++column) {
        // The text is cut to 32767 UTF-16 units before its conversion to UTF-8.
        const QByteArray text = texts[column].left(CellLimit).toUtf8();
        const lxw_error error = worksheet_write_string(m_sheet, m_row, lxw_col_t(column), text.constData(), m_text);
        if (error != LXW_NO_ERROR) {
            failed(m_path, QString::fromUtf8(lxw_strerror(error)));
        }
    }
    ++m_row;
}

void WorkbookWriter::finish()
{
    setColumnWidths();
    const lxw_error error = workbook_close(m_workbook);
    // The pointer is cleared even when the close fails, so the destructor never closes the
    // workbook a second time.
    m_workbook = nullptr;
    if (error != LXW_NO_ERROR) {
        failed(m_path, QString::fromUtf8(lxw_strerror(error)));
    }
    // The rename comes only after a successful close; if it fails, the destructor removes the work
    // file.
    if (std::rename(QFile::encodeName(m_workPath).constData(), QFile::encodeName(m_path).constData()) != 0) {
        failed(m_path, QString::fromLocal8Bit(std::strerror(errno)));
    }
}

} // namespace exporting
