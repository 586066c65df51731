/*
 * Tests the error boundary helpers. guarded wraps a lambda or a member function as a slot, so that
 * an exception thrown during a signal is caught and shown through the interaction object.
 * runGuarded reports whether a callable ran to its end, showFailure picks the text shown for a
 * caught exception, and ignoreErrors only logs to qWarning. ScriptedInteraction records what would
 * be shown, and fail() throws the exception kind chosen by a Failure value, so one data table
 * drives several checks.
 */
#include "platform/errorboundary.h"
#include "platform/errors.h"
#include "support/scriptedinteraction.h"

#include <QObject>
#include <QTest>

#include <stdexcept>

namespace {

/// A sender with a signal that carries an argument, as the toolkit's signals do.
class Sender : public QObject
{
    Q_OBJECT

signals:
    void fired(int value);
};

/// A failure of the surroundings, as the engine reports a full disk.
class DiskFull : public RosterError
{
public:
    // The message passed to RosterError is what the warning log carries. causeText builds the
    // shown text with causeMessage, which the test data shows as the cause followed by the
    // engine's text in full-width brackets.
    DiskFull() : RosterError(QStringLiteral("磁盘已满：database or disk is full")) {}
    QString causeText() const override
    {
        return causeMessage(QStringLiteral("磁盘已满，无法写入数据库"), QStringLiteral("database or disk is full"));
    }
};

// The values travel through the data tables as int and are cast back before use.
enum class Failure
{
    None,
    Roster,
    Standard,
    Abort
};

// Each case throws a different kind: a FileError, a std::runtime_error, or AbortOp.
void fail(Failure failure)
{
    switch (failure) {
    case Failure::None:
        return;
    case Failure::Roster:
        throw FileError(QStringLiteral("无法写入文件 a.txt"));
    case Failure::Standard:
        throw std::runtime_error("bad_alloc-like failure");
    case Failure::Abort:
        throw AbortOp();
    }
}

} // namespace

/// The one error boundary: nothing escapes a guarded slot, failures are shown as the default error
/// display shows them, an abort is silent, and an ignored failure still reaches qWarning.
class TestErrorBoundary : public QObject
{
    Q_OBJECT

private slots:
    void guardedSlots_data()
    {
        QTest::addColumn<int>("failure");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("ranToTheEnd");
        // ranToTheEnd is false whenever anything is thrown, an abort included.
        QTest::newRow("no failure") << int(Failure::None) << QStringList() << true;
        QTest::newRow("the system's error shows its message")
            << int(Failure::Roster) << QStringList{QStringLiteral("无法写入文件 a.txt")} << false;
        QTest::newRow("any std::exception shows its text")
            << int(Failure::Standard)
            << QStringList{QStringLiteral("程序内部出错，操作没有完成（bad_alloc-like failure）")} << false;
        QTest::newRow("an abort says nothing") << int(Failure::Abort) << QStringList() << false;
    }

    void guardedSlots()
    {
        QFETCH(int, failure);
        QFETCH(QStringList, shown);
        QFETCH(bool, ranToTheEnd);
        ScriptedInteraction ui;
        Sender sender;
        QList<int> received;
        bool finished = false;
        // One slot takes the signal's argument, one takes none; both run behind the boundary.
        QObject::connect(&sender, &Sender::fired, &sender, guarded(ui, [&](int value) {
            received << value;
            fail(Failure(failure));
            finished = true;
        }));
        // The second slot on the same signal still runs after the first one fails, so received
        // always ends with -1.
        QObject::connect(&sender, &Sender::fired, &sender, guarded(ui, [&] { received << -1; }));
        emit sender.fired(7); // would terminate the test if anything escaped
        QCOMPARE(received, (QList<int>{7, -1}));
        QCOMPARE(finished, ranToTheEnd);
        QCOMPARE(ui.texts(), shown);
        // Every message that is shown is of the Error kind.
        for (const ScriptedInteraction::Shown& s : ui.shown) {
            QCOMPARE(s.kind, ScriptedInteraction::Kind::Error);
        }
        // runGuarded returns true only when the callable finished; any throw, an abort included,
        // gives false.
        QCOMPARE(runGuarded(ui, [&] { fail(Failure(failure)); }), ranToTheEnd);
    }

    void guardedMemberFunctionTakesTheArgumentsItDeclares()
    {
        ScriptedInteraction ui;
        struct Target
        {
            QList<int> seen;
            int calls = 0;
            void withValue(int v) { seen << v; }
            void withoutValue()
            {
                ++calls;
                throw RosterError(QStringLiteral("不能删除"));
            }
        } target;
        Sender sender;
        // Each slot is given only the arguments its member function declares, so withoutValue
        // ignores the signal's int.
        QObject::connect(&sender, &Sender::fired, &sender, guarded(ui, &target, &Target::withValue));
        QObject::connect(&sender, &Sender::fired, &sender, guarded(ui, &target, &Target::withoutValue));
        emit sender.fired(3);
        emit sender.fired(4);
        QCOMPARE(target.seen, (QList<int>{3, 4}));
        QCOMPARE(target.calls, 2);
        // Each emit shows the failure once, so two emits give two texts.
        QCOMPARE(ui.texts(), (QStringList{QStringLiteral("不能删除"), QStringLiteral("不能删除")}));
    }

    void aRuleTextGivesWayOnlyToAFailureOfTheSurroundings_data()
    {
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("shown");
        // For a FileError and for a standard exception the given rule text is shown. Every case
        // logs the exception's message with the context as its prefix.
        QTest::newRow("the action's own failure shows the rule's text")
            << int(Failure::Roster) << "search: 无法写入文件 a.txt"
            << "查询条件有错，请检查！";
        QTest::newRow("so does any other exception")
            << int(Failure::Standard) << "search: 程序内部出错，操作没有完成（bad_alloc-like failure）"
            << "查询条件有错，请检查！";
        // -1 lies outside Failure and selects DiskFull, whose overridden causeText is shown in
        // place of the rule text.
        QTest::newRow("a full disk is named, the engine's text in brackets")
            << -1 << "search: 磁盘已满：database or disk is full"
            << "磁盘已满，无法写入数据库（database or disk is full）";
    }

    void aRuleTextGivesWayOnlyToAFailureOfTheSurroundings()
    {
        QFETCH(int, failure);
        QFETCH(QString, warning);
        QFETCH(QString, shown);
        ScriptedInteraction ui;
        // The expected warning is silenced, and the test fails if it is never emitted.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        try {
            if (failure < 0) {
                throw DiskFull();
            }
            fail(Failure(failure));
        } catch (const std::exception& e) {
            // "search" becomes the prefix of the logged warning.
            showFailure(ui, e, QStringLiteral("查询条件有错，请检查！"), "search");
        }
        QCOMPARE(ui.texts(), QStringList{shown});
        QCOMPARE(ui.shown.first().kind, ScriptedInteraction::Kind::Error);
    }

    void ignoredFailuresGoToTheWarningsOnly()
    {
        ScriptedInteraction ui;
        QTest::ignoreMessage(QtWarningMsg, "storing a row: 无法写入文件 a.txt");
        // ignoreErrors returns false when the callable throws and true when it finishes; it takes
        // no interaction object.
        QVERIFY(!ignoreErrors("storing a row", [] { fail(Failure::Roster); }));
        QVERIFY(!ignoreErrors("storing a row", [] { fail(Failure::Abort); })); // an abort is no failure to log
        QVERIFY(ignoreErrors("storing a row", [] {}));
        QVERIFY(ui.shown.isEmpty());
    }
};

QTEST_MAIN(TestErrorBoundary)
#include "test_errorboundary.moc"
