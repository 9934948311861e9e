/*
 * Models the actions of a frame as polymorphic records that flaAction owns and writes in the order
 * they were added. The base class writes the code and length, and a derived class supplies only
 * its operands.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

class flaDump;

// One action of a DoAction tag.
class flaActionRecord
{
public:
    explicit flaActionRecord(int code);
    virtual ~flaActionRecord();
    void DumpActionRecordInFile(flaDump& dump);
    // Called between writing and patching the length, so an override just appends its operands;
    // the default has none.
    virtual void DumpExtraActionInfoInFile(flaDump& dump);
    int GetActionCode() const { return m_actionCode; }

private:
    int m_actionCode;
};

class flaActionPlay : public flaActionRecord
{
public:
    flaActionPlay();
};

class flaActionGotoFrame : public flaActionRecord
{
public:
    flaActionGotoFrame();
    void SetFrameIndex(int index) { m_frameIndex = index; }
    void DumpExtraActionInfoInFile(flaDump& dump) override;

private:
    int m_frameIndex = 0;
};

class flaActionSetTarget : public flaActionRecord
{
public:
    flaActionSetTarget();
    void SetTargetName(std::string name) { m_targetName = std::move(name); }
    void DumpExtraActionInfoInFile(flaDump& dump) override;

private:
    std::string m_targetName;
};

using flaActionRecordList = std::vector<std::unique_ptr<flaActionRecord>>;

// The actions of one frame, written as one DoAction tag.
class flaAction
{
public:
    // Takes ownership, so the record must come from new and not be deleted by the caller.
    void AddActionRecord(flaActionRecord* record) { m_records.emplace_back(record); }
    bool IsEmpty() const { return m_records.empty(); }
    void DumpDoActionTag(flaDump& dump);

private:
    flaActionRecordList m_records;
};
