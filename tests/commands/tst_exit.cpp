// The ways out of the real program, run as a child process under the rig's X server and
// driven with xdotool: Exit, the close box, Alt+F4, the session ending.

#include "DiscImage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <optional>

using testsupport::DiscImage;

namespace {

const QString MainTitle = QStringLiteral("Ｑ丸　Ｖｅｒ．１．０");

// Runs xdotool (or another X tool) and returns its output; nullopt when it fails.
std::optional<QString> X(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The program as the user starts it, from a folder of its own; ended by its PID if a test
// leaves it running.
class Program {
public:
    Program(const QString& folder, const QString& disc) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QMARU_CDROM"), disc);
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process_.setProcessEnvironment(environment);
        process_.setWorkingDirectory(folder);
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.start(QStringLiteral(QMARU_PROGRAM), QStringList{});
    }
    ~Program() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() { return process_.waitForStarted(5000); }
    qint64 Pid() const { return process_.processId(); }
    bool Running() const { return process_.state() != QProcess::NotRunning; }
    bool WaitForEnd(int ms) { return process_.waitForFinished(ms); }
    int ExitCode() const { return process_.exitCode(); }
    QProcess::ExitStatus ExitStatus() const { return process_.exitStatus(); }

    // The visible window of this process whose title matches `pattern`, polled until it shows.
    QString Window(const QString& pattern, int timeoutMs = 10000) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs && Running()) {
            const auto found =
                X(QStringLiteral("xdotool"), {"search", "--all", "--onlyvisible", "--pid",
                                              QString::number(Pid()), "--name", pattern});
            if (found && !found->isEmpty())
                return found->split(u'\n').first();
            QTest::qWait(100);
        }
        return QString();
    }
    QString MainWindow() { return Window(QRegularExpression::escape(MainTitle)); }
    QString ErrorBox(int timeoutMs) { return Window(QStringLiteral("^Ｑ丸$"), timeoutMs); }

private:
    QProcess process_;
};

// Client-area position of a window in root coordinates, and the frame's extents.
struct Geometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int frameRight = 0;
    int frameTop = 0;
};

std::optional<Geometry> GeometryOf(const QString& window) {
    const auto shell = X(QStringLiteral("xdotool"), {"getwindowgeometry", "--shell", window});
    if (!shell)
        return std::nullopt;
    Geometry g;
    for (const QString& line : shell->split(u'\n')) {
        const QStringList pair = line.split(u'=');
        if (pair.size() != 2)
            continue;
        const int value = pair[1].toInt();
        if (pair[0] == QLatin1String("X"))
            g.x = value;
        else if (pair[0] == QLatin1String("Y"))
            g.y = value;
        else if (pair[0] == QLatin1String("WIDTH"))
            g.width = value;
        else if (pair[0] == QLatin1String("HEIGHT"))
            g.height = value;
    }
    const auto extents = X(QStringLiteral("xprop"), {"-id", window, "_NET_FRAME_EXTENTS"});
    if (extents) {
        const QRegularExpression numbers(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),"));
        const auto match = numbers.match(*extents);
        if (match.hasMatch()) {
            g.frameRight = match.captured(2).toInt();
            g.frameTop = match.captured(3).toInt();
        }
    }
    return g;
}

bool ClickAt(const QString& window, int x, int y) {
    return X(QStringLiteral("xdotool"), {"mousemove", "--window", window, QString::number(x),
                                         QString::number(y), "click", "1"})
        .has_value();
}

} // namespace

class TestExit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void endsWithCodeZero_data();
    void endsWithCodeZero();
    void exitWithoutDevice();
    void sessionEndEndsAtOnce();

private:
    DiscImage disc_{QStringList{"0:20", "0:20"}};
    QTemporaryDir withSkin_;
    QTemporaryDir withoutSkin_;
};

void TestExit::initTestCase() {
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        QSKIP("needs the test rig (tests/rig/with-rig)");
    QVERIFY2(disc_.isValid(), qPrintable(disc_.error()));
    QImage skin(230, 110, QImage::Format_RGB888);
    skin.fill(QColor(20, 30, 90));
    QVERIFY(skin.save(withSkin_.filePath("skin.bmp"), "BMP"));
    QVERIFY(QFile::exists(QStringLiteral(QMARU_PROGRAM)));
}

void TestExit::endsWithCodeZero_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Exit button") << "exit";
    QTest::newRow("close box") << "closebox";
    QTest::newRow("Alt+F4") << "altf4";
}

void TestExit::endsWithCodeZero() {
    QFETCH(QString, how);
    Program program(withSkin_.path(), disc_.cuePath());
    QVERIFY(program.Started());
    const QString window = program.MainWindow();
    QVERIFY2(!window.isEmpty(), "the player window did not show");
    // It plays, so the way out has a disc to stop.
    QVERIFY(ClickAt(window, 60, 50));
    QTest::qWait(500);
    QVERIFY(program.Running());

    if (how == QLatin1String("exit")) {
        QVERIFY(ClickAt(window, 200, 80));
    } else if (how == QLatin1String("altf4")) {
        QVERIFY(X(QStringLiteral("xdotool"), {"windowactivate", "--sync", window}));
        QVERIFY(X(QStringLiteral("xdotool"), {"key", "--clearmodifiers", "alt+F4"}));
    } else {
        // The title bar's last button, right above the client area's top-right corner.
        QTRY_VERIFY(GeometryOf(window) && GeometryOf(window)->frameTop > 0);
        const Geometry g = *GeometryOf(window);
        const int x = g.width + g.frameRight - g.frameTop / 2;
        const int y = -g.frameTop / 2;
        QVERIFY(ClickAt(window, x, y));
    }
    QVERIFY2(program.WaitForEnd(10000), "the program did not end");
    QCOMPARE(program.ExitStatus(), QProcess::NormalExit);
    QCOMPARE(program.ExitCode(), 0);
}

void TestExit::exitWithoutDevice() {
    Program program(withoutSkin_.path(), disc_.cuePath());
    QVERIFY(program.Started());
    QVERIFY2(!program.ErrorBox(10000).isEmpty(), "no error box for the missing skin");
    // Without a device the ticks report too: every box that is up is answered with Return,
    // and Exit is clicked once none is.
    bool clicked = false;
    for (int attempt = 0; attempt < 30 && program.Running(); ++attempt) {
        const QString box = program.ErrorBox(300);
        if (!box.isEmpty()) {
            X(QStringLiteral("xdotool"), {"windowactivate", "--sync", box});
            X(QStringLiteral("xdotool"), {"key", "Return"});
            continue;
        }
        const QString window = program.MainWindow();
        if (!window.isEmpty() && ClickAt(window, 200, 80))
            clicked = true;
        program.WaitForEnd(1000);
    }
    QVERIFY(clicked);
    QVERIFY2(!program.Running(), "Exit did not end the program");
    QCOMPARE(program.ExitStatus(), QProcess::NormalExit);
    QCOMPARE(program.ExitCode(), 0);
}

void TestExit::sessionEndEndsAtOnce() {
    Program program(withSkin_.path(), disc_.cuePath());
    QVERIFY(program.Started());
    const QString window = program.MainWindow();
    QVERIFY2(!window.isEmpty(), "the player window did not show");
    QVERIFY(ClickAt(window, 60, 50)); // Play
    QTest::qWait(300);
    QCOMPARE(::kill(pid_t(program.Pid()), SIGTERM), 0);
    QVERIFY2(program.WaitForEnd(3000), "SIGTERM did not end the program");
    QCOMPARE(program.ExitStatus(), QProcess::NormalExit);
    QCOMPARE(program.ExitCode(), 0);
}

QTEST_GUILESS_MAIN(TestExit)
#include "tst_exit.moc"
