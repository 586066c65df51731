#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

/// The geometry of printed tables, free of any device: the lines a value takes in its column and
/// the widths of columns sized from what they hold.
namespace report {

/// The width of a text in the units of the layout.
using TextMeasure = std::function<double(const QString&)>;

/// The lines a text takes in a column `width` wide, so that none is cut off: lines break at blanks
/// and line breaks, between ideographs, and inside a run of letters or digits (a long number, an
/// address) only where the run alone is wider than the line. A line holds at least one character.
/// An empty text takes one empty line.
QStringList wrapLines(const QString& text, double width, const TextMeasure& measure);

/// Column widths for a table sized from its content. `design` are the widths the table was drawn
/// with, `needed` the widths that would show each column's widest text on one line, `available`
/// the room across the page. A table wider than the page keeps its design (it continues on later
/// pages); a table whose content fits gives each column what it needs and spreads the rest in
/// the design's proportions; otherwise columns that need less than their design give it up to
/// the columns that need more, in proportion to what these lack.
QList<double> contentWidths(const QList<double>& design, const QList<double>& needed, double available);

} // namespace report
