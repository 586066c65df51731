/*
 * Plays the user for tests by appending each message, question, chooser and action box to `shown`
 * and answering it from queues that answer, choose and pickActions fill. Opened documents, started
 * programs and local files are only recorded. Questions and action boxes run `whileShown` after
 * recording and before taking an answer, so a handler finds its own box already in `shown`. When
 * the matching queue is empty, the call throws. clear empties `shown` and several of the
 * recordings but keeps the queues.
 */
#include "scriptedinteraction.h"

#include "chineserule.h"

#include <stdexcept>

using interaction::MessageKind;

void ScriptedInteraction::answer(std::initializer_list<bool> answers)
{
    m_answers.append(QList<bool>(answers));
}

void ScriptedInteraction::choose(std::initializer_list<QString> names)
{
    m_names.append(QStringList(names));
}

QStringList ScriptedInteraction::texts() const
{
    QStringList result;
    for (const Shown& s : shown) {
        // This relies on the enum's order: Information, Warning, Error and Question lie at or
        // below Question, and Choice is added, so chooser entries, whose text is a filter or
        // folder, are left out; Warning "a", OpenFile, Question "b" gives ["a", "b"].
        if (s.kind <= Kind::Question || s.kind == Kind::Choice) {
            result.append(s.text);
        }
    }
    return result;
}

QString ScriptedInteraction::lastText() const
{
    const QStringList all = texts();
    return all.isEmpty() ? QString() : all.last();
}

void ScriptedInteraction::clear()
{
    shown.clear();
    opened.clear();
    started.clear();
    openedFiles.clear();
    // The queues, refused, saveTypes, startFolders and proposedPaths are kept.
    actionChoices.clear();
}

void ScriptedInteraction::message(MessageKind kind, const QString& caption, const QString& text)
{
    // Any kind other than Error and Warning is recorded as Information.
    const Kind k = kind == MessageKind::Error     ? Kind::Error
                   : kind == MessageKind::Warning ? Kind::Warning
                                                  : Kind::Information;
    // Every message any test provokes is one a user could read: it must be Chinese.
    chineserule::expectChinese(text, __FILE__, __LINE__);
    shown.append({k, caption, text});
    if (whileShown) {
        whileShown(Shown(shown.last())); // a copy: the handler may show more
    }
}

bool ScriptedInteraction::question(const QString& caption, const QString& text)
{
    chineserule::expectChinese(text, __FILE__, __LINE__);
    shown.append({Kind::Question, caption, text});
    if (whileShown) {
        whileShown(Shown(shown.last())); // a copy: the handler may show more
    }
    // The question is recorded and the handler has run before this throws, so a failing test still
    // finds its text in `shown`.
    if (m_answers.isEmpty()) {
        throw std::logic_error("no scripted answer for the question: " + text.toStdString());
    }
    // Answers are used front first: answer({true, false}) says Yes to the first question and No to
    // the second.
    return m_answers.takeFirst();
}

QString ScriptedInteraction::nextName(Kind kind, const QString& caption, const QString& detail)
{
    // Choosers neither check their text for Chinese nor run `whileShown`; `detail` is the filter
    // or the start folder.
    shown.append({kind, caption, detail});
    if (m_names.isEmpty()) {
        throw std::logic_error("no scripted file name for the chooser: " + caption.toStdString());
    }
    return m_names.takeFirst();
}

QString ScriptedInteraction::chooseOpenFile(const QString& caption, const QString& filter, const QString& startDir)
{
    // The folder is recorded before the name is taken, so it is kept even when the call throws.
    startFolders.append(startDir);
    return nextName(Kind::OpenFile, caption, filter);
}

QString ScriptedInteraction::chooseSaveFile(const QString& caption, const QString& filter, const QString& startPath)
{
    proposedPaths.append(startPath);
    return nextName(Kind::SaveFile, caption, filter);
}

QString ScriptedInteraction::chooseSaveFileType(const QString& caption, const QString& filter, const QString& startPath,
                                                int* type)
{
    // The base class picks the name, and a queued saveTypes entry then replaces the type it
    // reported.
    const QString name = Interaction::chooseSaveFileType(caption, filter, startPath, type);
    if (!saveTypes.isEmpty()) {
        *type = saveTypes.takeFirst();
    }
    return name;
}

QString ScriptedInteraction::chooseDirectory(const QString& caption, const QString& startDir)
{
    return nextName(Kind::Directory, caption, startDir);
}

bool ScriptedInteraction::openDocument(const QString& pathOrUrl)
{
    opened.append(pathOrUrl);
    // The address is recorded even when refused; only an exact match in `refused` gives false.
    return !refused.contains(pathOrUrl);
}

bool ScriptedInteraction::startProgram(const QString& program, const QStringList& arguments)
{
    started.append(QStringList{program} + arguments);
    return true;
}

void ScriptedInteraction::pickActions(std::initializer_list<int> indexes)
{
    m_actions.append(QList<int>(indexes));
}

int ScriptedInteraction::chooseAction(const QString& caption, const QString& text, const QStringList& actions)
{
    shown.append({Kind::Choice, caption, text});
    // This list stays in step with the Choice entries in `shown`, one list per box.
    actionChoices.append(actions);
    if (whileShown) {
        whileShown(Shown(shown.last())); // a copy: the handler may show more
    }
    if (m_actions.isEmpty()) {
        throw std::logic_error("no scripted action for the box: " + text.toStdString());
    }
    // The index is returned as scripted, without being checked against `actions`.
    return m_actions.takeFirst();
}

bool ScriptedInteraction::openLocalFile(const QString& path)
{
    openedFiles.append(path);
    return desktopOpensFiles;
}
