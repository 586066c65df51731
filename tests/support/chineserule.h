#pragma once

#include <QString>
#include <QStringList>

namespace chineserule {

/// The words of a shown text that a clerk would have to read as English: runs of three or more
/// ASCII letters outside the brackets that hold a lower layer's own text (（…）), outside paths,
/// file names and options, other than the program's own names.
QStringList englishWords(const QString& text);

/// Fails the running test when a text shown to a user has English words (see englishWords).
void expectChinese(const QString& text, const char* file, int line);

} // namespace chineserule
