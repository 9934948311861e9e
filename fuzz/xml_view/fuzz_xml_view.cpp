// XML views and "styles.xml" are resources a skin or a user may edit by hand.
// Each input is written as one file and read both ways: built as a view into
// a fresh widget (its "style" attributes naming styles of the same file) and
// loaded as the styles file, every style then asked for and copied. A crash,
// a hang or memory beyond the small bounds of the readers is a finding; the
// view's result and the styles found may be anything.
#include "VYX_Localizer.h"
#include "VYX_Style.h"
#include "VYX_StyleFactory.h"
#include "VYX_View.h"

#include <QApplication>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {
// Every resource name resolves as written, but "styles.xml" is the input.
class InputLocalizer : public VYX_Localizer
{
public:
    explicit InputLocalizer(QString styles)
        : m_styles(std::move(styles))
    { }
    QString GetResourcePath(const QString& name) const override
    {
        return name == QLatin1String("styles.xml") ? m_styles : name;
    }

private:
    QString m_styles;
};

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) { }

struct Setup
{
    QTemporaryDir folder;
    QString path;
    Setup()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "fuzz_xml_view";
        static char* argv[] = {name, nullptr};
        static QApplication* application = new QApplication(argc, argv);
        (void)application;
        qInstallMessageHandler(Quiet);
        path = folder.filePath(QStringLiteral("input.xml"));
        VYX_Localizer::Register(new InputLocalizer(path));
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup setup;
    {
        QFile file(setup.path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }

    VYX_StyleFactory::Reset();
    {
        QWidget owner;
        VYX_View(&owner, &owner).parse(setup.path);
        owner.adjustSize();
    }

    VYX_StyleFactory::Reset();
    VYX_StyleFactory::loadStyles(setup.path);
    QDomDocument document;
    if (document.setContent(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)))) {
        for (QDomElement style = document.documentElement().firstChildElement(QStringLiteral("style")); !style.isNull();
             style = style.nextSiblingElement(QStringLiteral("style"))) {
            std::unique_ptr<VYX_Style> copy(VYX_StyleFactory::getStyle(style.attribute(QStringLiteral("name"))));
            if (copy) {
                (void)copy->margin();
                (void)copy->minWidth(true);
                (void)copy->minHeight(true);
            }
        }
    }
    VYX_StyleFactory::Reset();
    return 0;
}
