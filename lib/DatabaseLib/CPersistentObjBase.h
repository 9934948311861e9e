#pragma once

class CPersistentStore;

// Base of every persistent class. `Store` writes the object's fields and
// `Load` reads them back in the same order; framing with the class id is the
// store's work.
class CPersistentObjBase
{
public:
    virtual void Load(CPersistentStore& store) = 0;
    virtual void Store(CPersistentStore& store) const = 0;
    virtual ~CPersistentObjBase();

    // Class id, then the fields.
    void StoreObject(CPersistentStore& store) const;
    // Checks the class id against this object's class, then reads the fields.
    void LoadObject(CPersistentStore& store);
    // A new object of the class the stream names; the caller owns it.
    static CPersistentObjBase* LoadDynamic(CPersistentStore& store);
};

// Creates objects of one registered class.
class CPersistentTypeBase
{
public:
    virtual CPersistentObjBase* CreateObject() = 0;

protected:
    ~CPersistentTypeBase() = default;
};
