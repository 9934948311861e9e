/*
 * Checks the drop bridge by sending made-up drag events to a real widget and by calling its rules
 * directly. The DropBridge fixture connects a recording target to the widget, sends enter, move
 * and drop in that order, and lets a test compare the recorded calls, modes and paths with the
 * accepted flags. The DropBridgeRules tests send no events and run through tables of cases
 * instead. The static DD_QtDragSource::m_actionTaken outlives a test, so a test that reads it sets
 * it to 0 beforehand.
 */
#include "DD_QtDropReceiver.h"
#include "DD_Component.h"
#include "DD_DragBmpList.h"
#include "DD_DragExternalFileDescriptor.h"
#include "DD_DragFile.h"
#include "DD_DragFileDescriptor.h"
#include "DD_DragLevel.h"
#include "DD_DragLevelDescriptor.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragLevelList.h"
#include "DD_DragMessage.h"
#include "DD_DragObject.h"
#include "DD_DragObjectDataList.h"
#include "DD_DragSequence.h"
#include "DD_DragSource.h"
#include "DD_DropReceiver.h"
#include "DD_QtUtility.h"
#include "DD_TestDrags.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

void EnsureApplication()
{
    // QApplication keeps referring to argc and argv, so they must be static. The application is
    // created once and stays until the process ends.
    static int argc = 1;
    static char name[] = "DragDropQt_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

using ddtest::NewCellDrag;

// Records what the bridge asks of a drop target.
class RecordingReceiver : public DD_DropReceiver
{
public:
    DD_DropMode DragEnter(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor) override
    {
        m_calls.push_back("enter " + descriptor.GetClassName());
        // Copied, because the bridge's message is a local variable that is gone after the event.
        m_message = message;
        return m_answer;
    }
    DD_DropMode DragOver(const DD_DragMessage&, const DD_DragObjectDescriptor&) override
    {
        m_calls.push_back("over");
        return m_answer;
    }
    void DragLeave() override { m_calls.push_back("leave"); }
    bool DropObject(const DD_DropMode& mode, DD_DragObject& drag) override
    {
        m_calls.push_back("drop");
        m_dropMode = mode;
        // Asking for the data object is what triggers the decoding, so a damaged data part fails
        // here, inside the drop, and eventFilter deals with it.
        const CPersistentObjBase* data = drag.GetDragDataObject();
        // A null object fails both casts and is recorded as "none", just like an object of another
        // kind.
        m_dataKind = dynamic_cast<const DD_DragLevelList*>(data) ? "levels"
            : dynamic_cast<const DD_DragObjectDataList*>(data)   ? "list"
                                                                 : "none";
        // The paths are copied out because the drag object lives only as long as OnDrop runs.
        if (const auto* files = dynamic_cast<const DD_DragExternalFileDescriptor*>(drag.GetDragObjectDescriptor()))
            m_paths = files->GetFilePaths();
        return m_accept;
    }

    // Allows copy and move; the remaining flags keep the defaults of DD_DropMode.
    DD_DropMode m_answer = [] {
        DD_DropMode mode;
        mode.m_copy = mode.m_move = true;
        return mode;
    }();
    bool m_accept = true;
    std::vector<std::string> m_calls;
    DD_DragMessage m_message;
    DD_DropMode m_dropMode;
    std::string m_dataKind;
    std::vector<UT_String> m_paths;
};

class DropBridge : public testing::Test
{
protected:
    void SetUp() override
    {
        // A QWidget cannot be created without an application object, so this comes first.
        EnsureApplication();
        m_widget = std::make_unique<QWidget>();
        m_receiver.AddSupportedObject(*DD_DragLevelDescriptorList::s_pObjectType);
        m_receiver.AddSupportedObject(*DD_DragLevelDescriptor::s_pObjectType);
        m_receiver.AddSupportedObject(*DD_DragExternalFileDescriptor::s_pObjectType);
        // A temporary component is enough, since the bridge keeps the widget pointer and not the
        // component.
        m_receiver.ConnectTo(DD_QtComponent(m_widget.get()));
    }

    // Sends enter, one move and the drop of `data`; whether each was
    // accepted.
    std::vector<bool> DragAndDrop(const QMimeData& data, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
    {
        // Enter and move use different points, so a recorded position shows which event it came
        // from. The bridge does not read the possible actions passed here; what the source allows
        // reaches it through the payload.
        QDragEnterEvent enter(QPoint(5, 6), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_widget.get(), &enter);
        QDragMoveEvent move(QPoint(7, 8), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_widget.get(), &move);
        QDropEvent drop(QPointF(7, 8), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_widget.get(), &drop);
        return {enter.isAccepted(), move.isAccepted(), drop.isAccepted()};
    }

    // Declared before the receiver and therefore destroyed after it, so the bridge can still take
    // its event filter off a living widget.
    std::unique_ptr<QWidget> m_widget;
    RecordingReceiver m_receiver;
};

QByteArray CellPayload(const DD_DropMode& mode)
{
    std::unique_ptr<DD_DragObject> drag(NewCellDrag());
    return DD_QtUtility::WritePayload(mode, *drag, VS_Vector(1, 2, 3), VS_Vector(4, 5, 6), UT_Id(77));
}

} // namespace

TEST_F(DropBridge, CellDragIsDecodedAtTheDropAndMovesByDefault)
{
    DD_DropMode source;
    source.m_copy = source.m_move = true;
    source.m_drawingMode = 1;
    // Turned off on the source alone, to show that one side is enough to clear a flag.
    source.m_skew = false;
    QMimeData data;
    data.setData(DD_QtUtility::MimeType(), CellPayload(source));
    DD_QtDragSource::m_actionTaken = 0;

    EXPECT_EQ(DragAndDrop(data), (std::vector<bool> {true, true, true}));
    EXPECT_EQ(m_receiver.m_calls, (std::vector<std::string> {"enter DD_DragLevelDescriptorList", "over", "drop"}));
    EXPECT_FALSE(m_receiver.m_message.m_flag);
    EXPECT_EQ(m_receiver.m_message.m_x, 5);
    // The last of the six floats is the 6 of the maximum vector (4, 5, 6).
    EXPECT_EQ(m_receiver.m_message.m_previewSize[5], 6.0f);
    EXPECT_EQ(m_receiver.m_message.m_dragId, UT_Id(77));
    EXPECT_EQ(m_receiver.m_dataKind, "levels");
    const DD_DropMode& mode = m_receiver.m_dropMode;
    // Without a modifier key the keyboard asks for move, which both modes allow, so move alone
    // stays set.
    EXPECT_TRUE(mode.m_move && !mode.m_copy && !mode.m_link);
    EXPECT_EQ(mode.m_drawingMode, 1);
    // The source's clear peg function wins over the receiver's.
    EXPECT_FALSE(mode.m_skew);
    EXPECT_TRUE(mode.m_rotation);
    EXPECT_EQ(DD_QtDragSource::m_actionTaken, Qt::MoveAction);

    // A drop the receiver rejects leaves no action taken.
    m_receiver.m_accept = false;
    DragAndDrop(data);
    // The first drop left Qt::MoveAction behind, so 0 proves that the second one cleared it.
    EXPECT_EQ(DD_QtDragSource::m_actionTaken, 0);
}

TEST_F(DropBridge, DesktopFilesKeepLocalImagesAndCopy)
{
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"),
        QByteArray("file:///tmp/a%20b.png\r\nfile://localhost/tmp/c.jpg\r\n"
                   "file:///tmp/notes.txt\r\nhttp://example.org/d.png\r\n"));
    EXPECT_EQ(DragAndDrop(data), (std::vector<bool> {true, true, true}));
    // The %20 comes back as a space and "localhost" disappears, while the text file and the http
    // address are dropped from the list.
    EXPECT_EQ(m_receiver.m_paths, (std::vector<UT_String> {UT_String("/tmp/a b.png"), UT_String("/tmp/c.jpg")}));
    // The keyboard asks for move, but desktop files allow only copy, so ChooseAction falls back to
    // copy.
    EXPECT_TRUE(m_receiver.m_dropMode.m_copy && !m_receiver.m_dropMode.m_move);
    EXPECT_EQ(m_receiver.m_dataKind, "list");

    // No image among them: no action, the drop is refused.
    m_receiver.m_calls.clear();
    QMimeData text;
    text.setData(QStringLiteral("text/uri-list"), QByteArray("file:///tmp/notes.txt"));
    // The descriptor's type is supported, so the enter is accepted; with no path kept the source
    // allows nothing, and the move and the drop are both ignored.
    EXPECT_EQ(DragAndDrop(text), (std::vector<bool> {true, false, false}));
    EXPECT_EQ(m_receiver.m_calls, (std::vector<std::string> {"enter DD_DragExternalFileDescriptor", "over", "leave"}));
}

TEST_F(DropBridge, UnreadablePayloadsAreRefusedAndTheProgramGoesOn)
{
    const QByteArray good = CellPayload(DD_DropMode::GetClipBoardDefault());
    QByteArray badVersion = good;
    // Overwriting four bytes in place keeps the size of the good payload, so only their value can
    // cause the refusal.
    badVersion[46] = char(0xff);
    badVersion[47] = char(0xff);
    badVersion[48] = char(0xff);
    badVersion[49] = char(0xff);
    struct Case
    {
        QByteArray payload;
        bool entered;
    } cases[] = {
        {good.left(60), false},
        // The header reads; the data fails only at the drop.
        {good.left(good.size() - 3), true},
        {badVersion, false},
        {QByteArray("x"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload.size());
        QMimeData data;
        data.setData(DD_QtUtility::MimeType(), c.payload);
        DD_QtDragSource::m_actionTaken = 0;
        // Where the header fails, the enter clears m_inDrag, and the move and drop that follow are
        // ignored without reaching the receiver.
        const std::vector<bool> accepted = DragAndDrop(data);
        EXPECT_EQ(accepted[0], c.entered);
        // In the case with the shortened data, OnDrop has already accepted the event when decoding
        // fails, so this also checks that Refuse withdraws the acceptance.
        EXPECT_FALSE(accepted[2]);
        EXPECT_EQ(DD_QtDragSource::m_actionTaken, 0);
    }
    // The next drag goes through as if nothing had happened.
    QMimeData data;
    data.setData(DD_QtUtility::MimeType(), good);
    EXPECT_EQ(DragAndDrop(data), (std::vector<bool> {true, true, true}));
    // Keyboard and receiver would both go for move, so a copy here means that the clipboard
    // default mode does not allow move.
    EXPECT_EQ(DD_QtDragSource::m_actionTaken, Qt::CopyAction);
    // Other formats are left to the widget.
    QMimeData plain;
    plain.setText(QStringLiteral("hello"));
    EXPECT_EQ(DragAndDrop(plain), (std::vector<bool> {false, false, false}));
}

TEST(DropBridgeRules, ActionRule)
{
    const auto mode = [](bool copy, bool move, bool link) {
        DD_DropMode m;
        m.m_copy = copy;
        m.m_move = move;
        m.m_link = link;
        return m;
    };
    // The wanted action is tried before the fallback order: in the fifth row link wins although
    // move comes earlier in that order. In the sixth row copy is asked for, the source allows only
    // link, and link is the result. A source that allows nothing gives 0.
    struct Case
    {
        int keys;
        DD_DropMode source, receiver;
        int action;
    } cases[] = {
        {Qt::MoveAction, mode(true, false, false), mode(true, true, false), Qt::CopyAction},
        {Qt::LinkAction, mode(true, false, false), mode(true, true, false), Qt::CopyAction},
        {Qt::MoveAction, mode(true, true, false), mode(true, false, false), Qt::CopyAction},
        {Qt::CopyAction, mode(true, true, false), mode(true, true, false), Qt::CopyAction},
        {Qt::LinkAction, mode(true, true, true), mode(false, true, true), Qt::LinkAction},
        {Qt::CopyAction, mode(false, false, true), mode(true, true, true), Qt::LinkAction},
        {Qt::MoveAction, mode(false, false, false), mode(true, true, true), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DD_QtDropReceiver::ChooseAction(c.keys, c.source, c.receiver), c.action);
    // Holds as long as no modifier key is pressed while the tests run.
    EXPECT_EQ(DD_QtDropReceiver::GetActionFromKeyboard(), Qt::MoveAction);

    // A drag that ended elsewhere or was cancelled reports no action.
    EXPECT_FALSE(DD_QtDragSource::ResultOf(0).IsDrop());
    EXPECT_TRUE(DD_QtDragSource::ResultOf(Qt::LinkAction).m_link);
    // Copy and link combine to 1 | 4 = 5.
    EXPECT_EQ(DD_QtDragSource::AllowedActions(mode(true, false, true)), Qt::CopyAction | Qt::LinkAction);
}

TEST(DropBridgeRules, RenderAnswerCountsEveryPart)
{
    EnsureApplication();
    std::unique_ptr<DD_DragObject> cells(NewCellDrag());
    const DD_DragObjectDescriptor& columns = *cells->GetDragObjectDescriptor();
    const DD_DragTemplateFileDescriptor file;
    // The cell drag is a level list with levels inside. Supporting the list type alone leaves
    // those levels without an exact match, hence 2; adding the vector and peg level types makes
    // every counted part exact, hence 1. A template file is merely compatible with the general
    // file type, hence 2, and exact with its own, hence 1.
    struct Case
    {
        std::vector<const DD_DragObjectType*> types;
        int cellAnswer;
        int fileAnswer;
    } cases[] = {
        {{DD_DragLevelDescriptorList::s_pObjectType}, 2, 0},
        {{DD_DragLevelDescriptor::s_pObjectType}, 2, 0},
        {{DD_DragLevelDescriptorList::s_pObjectType, DD_DragVectorLevelDescriptor::s_pObjectType,
             DD_DragPegLevelDescriptor::s_pObjectType},
            1, 0},
        {{DD_DragFileDescriptor::s_pObjectType}, 0, 2},
        {{DD_DragTemplateFileDescriptor::s_pObjectType}, 0, 1},
        {{}, 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh receiver for each case, because supported types only accumulate.
        RecordingReceiver receiver;
        for (const DD_DragObjectType* type : c.types)
            receiver.AddSupportedObject(*type);
        EXPECT_EQ(receiver.CanRenderWith(columns), c.cellAnswer);
        EXPECT_EQ(receiver.CanRenderWith(file), c.fileAnswer);
    }
}

TEST(DropBridgeRules, PayloadVersionsAsTheReceiverReadsThem)
{
    struct Case
    {
        int32_t dataVersion;
        int32_t sent;
        bool bitmapsBack;
    } cases[] = {{31, 58, true}, {30, 58, true}, {56, 56, false}, {58, 58, true}};
    // Data versions 30 and 31 travel as 58, while 56 and 58 travel unchanged. The bitmaps come
    // back from the payloads sent at 58 but not from the one sent at 56.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataVersion);
        auto* bitmaps = new DD_DragBmpList;
        bitmaps->AddBmpPath(UT_String("a"), UT_String("/tmp/a.png"));
        // The drag object takes over the three raw pointers, so nothing is deleted here.
        const DD_DragObject drag(
            new DD_DragFile(UT_Id(1), UT_String("f")), new DD_DragImageFileDescriptor, bitmaps, c.dataVersion);
        const QByteArray payload = DD_QtUtility::WritePayload(
            DD_DropMode(), drag, VS_Vector(0, 0, 0), VS_Vector(1e30f, -1e30f, 0), UT_Id(5));
        DD_DragPayloadHeader header;
        DD_QtUtility::ReadPayloadHeader(payload, header);
        EXPECT_EQ(header.m_version, c.sent);
        EXPECT_EQ(header.m_bitmaps != nullptr, c.bitmapsBack);
        EXPECT_EQ(header.m_dragId, UT_Id(5));
        // The same order as in a real drop: the header comes first, because it supplies the
        // version at which the data part is decoded.
        std::unique_ptr<CPersistentObjBase> data(DD_QtUtility::ReadPayloadData(payload, header.m_version));
        EXPECT_NE(dynamic_cast<DD_DragFile*>(data.get()), nullptr);
    }
    EXPECT_EQ(DD_QtUtility::MimeType(), QStringLiteral("application/pellar.dd"));
}
