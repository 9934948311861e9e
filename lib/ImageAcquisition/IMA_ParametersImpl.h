#pragma once

#include "IMA_Parameters.h"

#include "UT_SharedPtr.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <vector>

// The bytes of one binary block, shared by the copies of the block.
class IMA_ParametersImpl_MemoryBlockData
{
public:
    explicit IMA_ParametersImpl_MemoryBlockData(uint64_t size);
    ~IMA_ParametersImpl_MemoryBlockData();
    IMA_ParametersImpl_MemoryBlockData(const IMA_ParametersImpl_MemoryBlockData&) = delete;
    IMA_ParametersImpl_MemoryBlockData& operator=(const IMA_ParametersImpl_MemoryBlockData&) = delete;

    void* data() const { return m_data; }
    uint64_t size() const { return m_size; }

private:
    template <class> friend class UT_SharedPtr;

    int32_t m_refCount = 0;
    void* m_data = nullptr;
    uint64_t m_size = 0;
};

struct IMA_ParametersImpl_MemoryBlock
{
    UT_SharedPtr<IMA_ParametersImpl_MemoryBlockData> data;
    QString name;
    uint32_t index = 0;
};

// The parameter set on the toolkit's variants. Flattened by save() into an
// 8-byte length followed by the value map as one data-stream variant.
class IMA_ParametersImpl : public IMA_Parameters
{
public:
    // The data-stream version of save() and load(): pinned so that buffers
    // stay readable whichever toolkit version runs.
    static constexpr int kStreamVersion = 20; // QDataStream::Qt_6_0

    IMA_ParametersImpl() = default;
    ~IMA_ParametersImpl() override = default;

    unsigned parameterType(const char* name, unsigned index = 0) const override;
    long long getInteger(const char* name, unsigned index = 0) const override;
    unsigned long long getUInteger(const char* name, unsigned index = 0) const override;
    double getDouble(const char* name, unsigned index = 0) const override;
    const char* getString(const char* name, unsigned index = 0) override;
    IMAPair<unsigned long long, unsigned long long> getUIntegerPair(
        const char* name, unsigned index = 0) const override;
    unsigned getVectorSize(const char* name) const override;
    void setInteger(const char* name, long long value, unsigned index = 0) override;
    void setUInteger(const char* name, unsigned long long value, unsigned index = 0) override;
    void setDouble(const char* name, double value, unsigned index = 0) override;
    void setString(const char* name, const char* utf8, unsigned index = 0) override;
    void setUIntegerPair(
        const char* name, const IMAPair<unsigned long long, unsigned long long>& value, unsigned index = 0) override;
    IMA_Parameters* clone(bool valuesOnly = false) const override;
    const unsigned short* getStringW(const char* name, unsigned index = 0) override;
    void setStringW(const char* name, const unsigned short* utf16, unsigned index = 0) override;
    NSString* getNSString(const char* name, unsigned index = 0) const override;
    NSObject* getNSObject(const char* name) const override;

    virtual const void* getBinaryData(const char* name, unsigned long long* size = nullptr, unsigned index = 0) const;
    virtual void setBinaryData(const char* name, const void* bytes, unsigned long long size, unsigned index = 0);
    virtual void* createBinaryData(const char* name, unsigned long long size, unsigned index = 0);
    // Bytes that are not a whole buffer of save() leave an empty value map.
    virtual void load(const void* bytes, unsigned long long size);
    virtual const void* save(unsigned long long& size);

    // The variant at name and index (invalid when absent), and the indexed
    // store every setter goes through.
    QVariant value(const QString& name, unsigned index = 0) const;
    void setValue(const QString& name, const QVariant& value, unsigned index = 0);

    const QVariantMap& values() const { return m_values; }

    // The in set that asks a driver-side object for one property, and the
    // names an object listed in "properties".
    static IMA_ParametersImpl naming(const QString& propertyName);
    QStringList propertyNames() const;

private:
    IMA_ParametersImpl_MemoryBlock* findBlock(const QString& name, unsigned index);

    QVariantMap m_values;
    std::vector<IMA_ParametersImpl_MemoryBlock> m_blocks;
    QByteArray m_buffer;
    QString m_stringW;
};
