/*
 * Holds a drawing selection and, on request, an in-memory record of it. The backup is written and
 * read through the same virtual Store and Restore that serve other stores, so an override applies
 * to it too.
 */
#include "DT_Selection.h"

#include "CPersistentStore.h"
#include "DB_MemFile.h"

DT_Selection::DT_Selection() = default;

DT_Selection::~DT_Selection() = default;

bool DT_Selection::Store(DT_ToolContext& context, CPersistentStore& store) const
{
    return m_selection.Store(context, store);
}

bool DT_Selection::Restore(DT_ToolContext& context, CPersistentStore& store)
{
    return m_selection.Restore(context, store, nullptr);
}

void DT_Selection::Backup(DT_ToolContext& context)
{
    m_backup.reset();
    if (m_selection.IsEmpty())
        return;
    // Held in a local until the record is complete: a throwing Store leaves no backup, not a
    // partial one.
    auto backup = std::make_unique<DB_MemFile>();
    {
        CPersistentStore store(*backup, true);
        Store(context, store);
    }
    backup->Reset();
    m_backup = std::move(backup);
}

void DT_Selection::Restore(DT_ToolContext& context)
{
    if (!m_backup)
        return;
    m_backup->Reset();
    try {
        CPersistentStore store(*m_backup, true);
        Restore(context, store);
    } catch (...) {
        m_backup->Reset();
        throw;
    }
    m_backup->Reset();
}

void DT_Selection::FlushBackup()
{
    m_backup.reset();
}
