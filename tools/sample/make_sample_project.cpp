// Writes the sample strip shipped with the program: the program's own new
// four-panel strip, saved through Save As as a packed project file.
//   make_sample_project <output .plp>
// Run offscreen, with private settings, by scripts/make-sample-project.sh.
#include "GUT_FileDialog.h"
#include "KVOApplication.h"
#include "KVODocument.h"
#include "QZApplication.h"
#include "QZConfig.h"
#include "UT_MessageHandler.h"

#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>
#include <string>

namespace {

// Answers every message with its first button and prints it.
class PrintingHandler : public UT_MessageHandler
{
public:
    int HandleMessage(MessageType, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
        const UT_String&) override
    {
        std::fprintf(stderr, "%s\n", text.utf8().c_str());
        return 1;
    }
    int AskSaveChange(bool, const UT_String&, const UT_String&) override { return 2; }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_project <output .plp>\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    PrintingHandler handler;
    UT_MsgHandlerSetter setter(&handler);
    UT_Config::Register(new QZConfig([] {
        const KVOApplication* application = KVOApplication::Instance();
        return application ? application->GetPhase() : 0;
    }));
    GUT_FileDialog::SetRunner([output](const GUT_FileDialog::Request&) { return QStringList {output}; });
    std::string name = "pellar";
    char* args[] = {name.data(), nullptr};
    int count = 1;
    QZApplication application(count, args);
    QElapsedTimer clock;
    clock.start();
    while (!application.GetWorkingDocument() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    KVODocument* document = application.GetWorkingDocument();
    if (!document) {
        std::fprintf(stderr, "no new project\n");
        return 1;
    }
    document->SetModifiedFlag(true);
    const bool saved = document->saveAs();
    application.CloseWorkingDoc(false);
    return saved ? 0 : 1;
}
