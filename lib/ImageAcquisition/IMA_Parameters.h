#pragma once

#include <cstdint>

class NSString;
class NSObject;

template <class A, class B> struct IMAPair
{
    A first {};
    B second {};
};

// The parameter set exchanged between a client, a session and a driver:
// named scalar values or vectors of them addressed by index. Getters never
// fail: what is absent or does not convert reads as 0, none or (0, 0).
class IMA_Parameters
{
public:
    enum Kind : unsigned
    {
        KindNone = 0,
        KindString = 1,
        KindInteger = 2,
        KindUInteger = 3,
        KindDouble = 4,
    };

    virtual ~IMA_Parameters() = default;

    virtual unsigned parameterType(const char* name, unsigned index = 0) const = 0;
    virtual long long getInteger(const char* name, unsigned index = 0) const = 0;
    virtual unsigned long long getUInteger(const char* name, unsigned index = 0) const = 0;
    virtual double getDouble(const char* name, unsigned index = 0) const = 0;
    virtual const char* getString(const char* name, unsigned index = 0) = 0;
    virtual IMAPair<unsigned long long, unsigned long long> getUIntegerPair(
        const char* name, unsigned index = 0) const = 0;
    virtual unsigned getVectorSize(const char* name) const = 0;
    virtual void setInteger(const char* name, long long value, unsigned index = 0) = 0;
    virtual void setUInteger(const char* name, unsigned long long value, unsigned index = 0) = 0;
    virtual void setDouble(const char* name, double value, unsigned index = 0) = 0;
    virtual void setString(const char* name, const char* utf8, unsigned index = 0) = 0;
    virtual void setUIntegerPair(
        const char* name, const IMAPair<unsigned long long, unsigned long long>& value, unsigned index = 0)
        = 0;
    // valuesOnly: leave the binary blocks behind.
    virtual IMA_Parameters* clone(bool valuesOnly = false) const = 0;
    virtual const unsigned short* getStringW(const char* name, unsigned index = 0) = 0;
    virtual void setStringW(const char* name, const unsigned short* utf16, unsigned index = 0) = 0;
    // This platform has no such objects: both answer none.
    virtual NSString* getNSString(const char* name, unsigned index = 0) const = 0;
    virtual NSObject* getNSObject(const char* name) const = 0;
};
