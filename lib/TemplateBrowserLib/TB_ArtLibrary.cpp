/*
 * Sets up the panel with its two separate widgets and keeps a list of the live panels, through
 * which one static call refreshes them all.
 */
#include "TB_ArtLibrary.h"

#include "TB_TemplateMgr.h"

#include <QLabel>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

namespace {

// The list is created on first use, so it exists before any panel registers.
std::vector<TB_ArtLibrary*>& Libraries()
{
    static std::vector<TB_ArtLibrary*> libraries;
    return libraries;
}

} // namespace

TB_ArtLibrary::TB_ArtLibrary(DT_DrawingToolManager* tools, QWidget* parent)
    : QFrame(parent)
    , m_tools(tools)
    , m_categoryTree(new QTreeWidget)
    , m_selectionLabel(new QLabel)
{
    setObjectName(QStringLiteral("artLibrary"));
    m_categoryTree->setObjectName(QStringLiteral("artLibraryCategories"));
    m_categoryTree->setHeaderHidden(true);
    m_selectionLabel->setObjectName(QStringLiteral("artLibrarySelection"));
    m_selectionLabel->hide();
    Libraries().push_back(this);
}

TB_ArtLibrary::~TB_ArtLibrary()
{
    auto& libraries = Libraries();
    // A panel left in the list would be used by UpdateAll after its destruction.
    libraries.erase(std::remove(libraries.begin(), libraries.end(), this), libraries.end());
    // The QPointers turn null if a parent has already deleted the widgets, and deleting null does
    // nothing.
    delete m_categoryTree;
    delete m_selectionLabel;
}

void TB_ArtLibrary::ConnectToAnimationSet(CAnimationSetObj* set)
{
    m_set = set;
}

void TB_ArtLibrary::UpdateAll()
{
    for (TB_ArtLibrary* library : Libraries()) {
        ++library->m_updates;
        library->update();
    }
}

void TB_ArtLibrary::SaveTemplates()
{
    TB_TemplateMgr::SaveTemplates(false, false);
    TB_TemplateMgr::GetInstance()->SaveWasSuccessfull(false);
}
