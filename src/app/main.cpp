#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "framework/TApplication.h"
#include "mpris/MprisService.h"

#include <QTimer>

int main(int /*argc*/, char** argv) {
    Q_INIT_RESOURCE(qmaru);
    // The command line is ignored, Qt's own options (-style, -platform, -reverse ...) too.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    TApplication application(qtArgc, qtArgv);
    try {
        Application->Initialize();
        Application->SetTitle(QStringLiteral("Ｑ丸"));
        Application->CreateForm(Form1);
        Application->CreateForm(AboutBox);
        Application->CreateForm(Form_TrackSelect);
        MprisService mpris(Form1);
        // Disc lookups begin once the window shows, so they cost the launch nothing.
        QTimer::singleShot(0, &mpris, &MprisService::StartLookups);
        Application->Run();
    } catch (const Exception& error) {
        Application->ShowException(error);
    }
    return 0;
}
