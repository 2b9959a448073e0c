#pragma once

#include "core/FileText.h"

#include <QString>

// The program's legacy encoding chosen for one test, as --legacy-encoding
// chooses it, and the earlier choice back when the test ends.
class LegacyEncodingScope
{
public:
    explicit LegacyEncodingScope(const QString &name)
        : m_earlier(FileText::legacyEncoding()), m_chosen(FileText::setLegacyEncoding(name))
    {
    }
    ~LegacyEncodingScope() { FileText::setLegacyEncoding(m_earlier); }
    LegacyEncodingScope(const LegacyEncodingScope &) = delete;
    LegacyEncodingScope &operator=(const LegacyEncodingScope &) = delete;

    // Whether the name was taken.
    bool chosen() const { return m_chosen; }

private:
    QString m_earlier;
    bool m_chosen;
};
