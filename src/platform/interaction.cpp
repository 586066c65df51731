/*
 * Holds the parts of the user seam that need no window system. ConsoleInteraction writes each
 * message to stderr, and it answers each question No after printing it. The base class's helpers
 * (ShowInfo, ShowError, AskYesNo, showException and the Std* boxes) only choose a caption and a
 * kind, then pass on to the virtual message or question, so every implementation gets them through
 * those two methods. desktopUrl and toQtFilter turn the installation's texts into what Qt expects.
 */
#include "platform/interaction.h"

#include "platform/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

namespace interaction {

void ConsoleInteraction::message(MessageKind, const QString& caption, const QString& text)
{
    // The kind is ignored; caption and text share one line, as "Caption: text".
    QTextStream(stderr) << caption << ": " << text << Qt::endl;
}

bool ConsoleInteraction::question(const QString& caption, const QString& text)
{
    // The question is printed like a message so its text still reaches stderr; the answer is
    // always No.
    message(MessageKind::Information, caption, text);
    return false;
}

bool ConsoleInteraction::startProgram(const QString& program, const QStringList& arguments)
{
    // Detached: the program runs on its own and no exit status is waited for.
    return QProcess::startDetached(program, arguments);
}

QString Interaction::chooseSaveFileType(const QString& caption, const QString& filter, const QString& startPath,
                                        int* type)
{
    // A cancelled chooser gives an empty name, so the suffix is empty, the loop is skipped and the
    // type stays 0.
    const QString name = chooseSaveFile(caption, filter, startPath);
    *type = 0;
    const QString suffix = QFileInfo(name).suffix();
    const QStringList parts = filter.split(u'|');
    // The filter alternates caption and patterns, so odd indices hold patterns and index i is type
    // i / 2. With "A|*.a;*.b|C|*.c" and the name "x.c", parts[3] matches "*.c" and the type is 1.
    for (int i = 1; i < parts.size() && !suffix.isEmpty(); i += 2) {
        for (const QString& pattern : parts[i].split(u';')) {
            // Trimmed, so spaced patterns such as "*.a ; *.b" still match; case is ignored, so
            // "X.CSV" matches "*.csv".
            if (pattern.trimmed().compare(QStringLiteral("*.") + suffix, Qt::CaseInsensitive) == 0) {
                *type = i / 2;
                return name;
            }
        }
    }
    // No pattern matched, so the type stays 0 (the first).
    return name;
}

std::optional<QUrl> desktopUrl(const QString& pathOrUrl)
{
    if (pathOrUrl.isEmpty()) {
        return std::nullopt;
    }
    // A path that exists, even a relative one, is a local file; an absolute path counts as local
    // even when it is missing.
    if (QFileInfo::exists(pathOrUrl) || QDir::isAbsolutePath(pathOrUrl)) {
        return QUrl::fromLocalFile(pathOrUrl);
    }
    const QUrl url(pathOrUrl, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.toString() != pathOrUrl) {
        return std::nullopt;
    }
    return url;
}

QString toQtFilter(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    // Caption and patterns are taken in pairs, and a trailing caption with no patterns is dropped.
    // "A|*.a;*.b" becomes "A (*.a *.b)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(u';', u' ');
        // The caption stays whole; the patterns after it are for the toolkit, which hides them.
        entries.append(QStringLiteral("%1 (%2)").arg(parts.at(i), patterns));
    }
    // ";;" is the separator QFileDialog expects between types.
    return entries.join(QStringLiteral(";;"));
}

void Interaction::ShowInfo(const QString& text)
{
    // ShowInfo, ShowError and AskYesNo take their caption from m_title, which setTitle changes.
    message(MessageKind::Information, m_title, text);
}

void Interaction::ShowError(const QString& text)
{
    message(MessageKind::Error, m_title, text);
}

bool Interaction::AskYesNo(const QString& text)
{
    return question(m_title, text);
}

void Interaction::showException(const std::exception& e)
{
    ShowError(exceptionText(e));
}

void Interaction::StdInfo(const QString& text)
{
    // The Std* boxes use a fixed caption per kind, not the application title.
    message(MessageKind::Information, QStringLiteral("信息"), text);
}

void Interaction::StdError(const QString& text)
{
    message(MessageKind::Error, QStringLiteral("错误"), text);
}

void Interaction::StdWarning(const QString& text)
{
    message(MessageKind::Warning, QStringLiteral("警告"), text);
}

} // namespace interaction
