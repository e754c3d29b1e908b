#include <cstring>
#include <string>

#include "StringFamily.h"

namespace kvqt::members {

namespace {

// Field widths and precisions in a format: Qt allocates what they ask for.
constexpr int kMostField = 1000;

// The values a format consumes: none (each reads as zero, a text as empty),
// or the 8-byte slots of an argument block, one per value in order, as a
// variable-argument list lies on 64-bit Windows.
class Values
{
public:
    Values(const unsigned char* block, bool given) : m_block(block), m_given(given) {}

    quint64 Next()
    {
        if (!m_given) return 0;
        Span(m_block, qint64(kSlot) * (m_used + 1));  // never past the block
        quint64 v;
        std::memcpy(&v, m_block + kSlot * m_used, kSlot);
        ++m_used;
        return v;
    }
    // A value that the platform passes as an int: the slot's low 32 bits.
    int NextInt() { return int(quint32(Next())); }

private:
    static constexpr size_t kSlot = 8;
    const unsigned char* m_block;
    bool m_given;
    qint64 m_used = 0;
};

int FieldNumber(qint64 n)
{
    AtMost(double(n), kMostField, "the field's number");
    return int(n);
}

// A number written in the format (Require: a bounded one).
int Digits(const char*& p)
{
    qint64 n = 0;
    while (*p >= '0' && *p <= '9') {
        n = n * 10 + (*p++ - '0');
        AtMost(double(n), kMostField, "the number written in the format");
    }
    return int(n);
}

QString Format(const char* format, Values& values)
{
    QString out;
    if (!format) return out;
    const char* p = format;
    while (*p) {
        const char* start = std::strchr(p, '%');
        if (!start) {
            out += QString::fromUtf8(p);
            break;
        }
        out += QString::fromUtf8(p, int(start - p));
        p = start + 1;
        if (*p == '%') {
            out += QLatin1Char('%');
            ++p;
            continue;
        }
        // One conversion: flags, width, precision, length, conversion.
        std::string flags;
        while (*p && std::strchr("-+ #0'", *p)) flags += *p++;
        int width = -1;
        if (*p == '*') {
            ++p;
            const qint64 w = values.NextInt();
            if (w < 0) flags += '-';
            width = FieldNumber(w < 0 ? -w : w);
        } else if (*p >= '0' && *p <= '9') {
            width = Digits(p);
        }
        int precision = -1;
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                ++p;
                const int given = values.NextInt();
                precision = given < 0 ? -1 : FieldNumber(given);  // negative: as if none
            } else {
                precision = Digits(p);
            }
        }
        std::string length;
        while (*p && std::strchr("hlLqjzt", *p)) length += *p++;
        const char conversion = *p;
        if (!conversion) break;
        ++p;
        // Windows' widths: long is 32 bits; ll, q, j, z and t are 64.
        const bool wide = length == "ll" || length == "q" || length == "j" || length == "z" || length == "t";
        std::string directive = "%" + flags;
        if (width >= 0) directive += std::to_string(width);
        if (precision >= 0) directive += "." + std::to_string(precision);
        switch (conversion) {
        case 'd': case 'i': {
            const quint64 slot = values.Next();
            qint64 v = wide ? qint64(slot) : qint64(qint32(quint32(slot)));
            if (length == "h") v = short(v);
            if (length == "hh") v = static_cast<signed char>(v);
            out += QString::asprintf((directive + "lld").c_str(), static_cast<long long>(v));
            break;
        }
        case 'u': case 'o': case 'x': case 'X': {
            const quint64 slot = values.Next();
            quint64 v = wide ? slot : quint64(quint32(slot));
            if (length == "h") v = ushort(v);
            if (length == "hh") v = uchar(v);
            out += QString::asprintf((directive + "ll" + conversion).c_str(), static_cast<unsigned long long>(v));
            break;
        }
        case 'c':
            out += QString::asprintf((directive + (length == "l" ? "lc" : "c")).c_str(), values.NextInt());
            break;
        case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A': {
            const quint64 slot = values.Next();
            double v;
            std::memcpy(&v, &slot, sizeof v);
            out += QString::asprintf((directive + conversion).c_str(), v);
            break;
        }
        case 's': {
            // A text at an address from the script: read only where the
            // probes show it readable up to its end (Qt reads it all).
            const void* text = reinterpret_cast<const void*>(uintptr_t(values.Next()));
            const bool utf16 = length == "l";
            if (!text) {
                out += QString::asprintf((directive + "s").c_str(), "");
                break;
            }
            Require(AddressReadable(text, utf16 ? 2 : 1, -1), "the text cannot be read");
            out += QString::asprintf((directive + (utf16 ? "ls" : "s")).c_str(), text);
            break;
        }
        case 'p':
            out += QString::asprintf((directive + "p").c_str(), reinterpret_cast<void*>(uintptr_t(values.Next())));
            break;
        case 'n':
            values.Next();  // where to store the count: nothing is stored through a script's address
            break;
        default:
            out += QString::fromUtf8((directive + length + conversion).c_str());
            break;
        }
    }
    return out;
}

}  // namespace

QString FormatWithoutValues(const char* format)
{
    Values none(nullptr, false);
    return Format(format, none);
}

QString FormatWithValues(const char* format, const unsigned char* block)
{
    Values given(block, true);
    return Format(format, given);
}

}  // namespace kvqt::members
