#pragma once

#include <QDBusAbstractAdaptor>
#include <QStringList>

class MprisService;

// org.mpris.MediaPlayer2: who we are, Raise and Quit.
class RootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
public:
    explicit RootAdaptor(MprisService* service);

    bool CanQuit() const { return true; }
    bool CanRaise() const { return true; }
    bool HasTrackList() const { return false; }
    QString Identity() const { return QStringLiteral("Ｑ丸"); }
    QString DesktopEntry() const { return QStringLiteral("io.github.qmaru"); }
    // What OpenUri takes: files, and the desktop's audio CD drives.
    QStringList SupportedUriSchemes() const {
        return {QStringLiteral("file"), QStringLiteral("cdda")};
    }
    // Cue sheets, cdrdao TOC files and FLAC files with their sheet inside, by their names in
    // shared-mime-info; .bin and .nrg images have none there.
    QStringList SupportedMimeTypes() const {
        return {QStringLiteral("application/x-cue"), QStringLiteral("application/x-cdrdao-toc"),
                QStringLiteral("audio/flac")};
    }

public slots:
    void Raise();
    void Quit();

private:
    MprisService* service_;
};
