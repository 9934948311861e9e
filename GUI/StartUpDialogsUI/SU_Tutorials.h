#pragma once

#include "SU_Tutorial.h"
#include "UT_String.h"

#include <QObject>

#include <memory>
#include <vector>

class QDomElement;

struct SU_Tutorials_Private
{
    std::vector<SU_Tutorial> m_tutorials;
    UT_String m_name;
    UT_String m_language;
};

// One tutorial catalogue, read for the user's language ("fr" when the
// preferred language is French, else "en"): the document element's
// "tutorial" and "name" children without a "lang" or with the catalogue's
// one. Tutorials that are not valid are dropped; a file that is missing,
// too large or not well-formed gives an empty catalogue.
class SU_Tutorials : public QObject
{
    Q_OBJECT

public:
    explicit SU_Tutorials(const UT_String& path);
    ~SU_Tutorials() override;

    int count() const;
    // Null when `index` is out of range.
    const SU_Tutorial* tutorial(int index) const;
    UT_String name() const;
    UT_String language() const;

    // The language code catalogues are read for.
    static UT_String CurrentLanguage();

    // The largest catalogue file read.
    static constexpr qint64 kMaxFileSize = 1 << 20;

private:
    void Parse(const QDomElement& root);

    std::unique_ptr<SU_Tutorials_Private> d;
};
