#include <cstring>
#include <string>

#include "StringFamily.h"

namespace kvqt::members {

QString FormatWithoutValues(const char* format)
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
        // One conversion: flags, width, precision, length, conversion; a '*'
        // would take its number from the values, which are all zero.
        std::string directive = "%";
        while (*p && std::strchr("-+ #0'", *p)) directive += *p++;
        if (*p == '*') {
            ++p;
        } else {
            while (*p >= '0' && *p <= '9') directive += *p++;
        }
        if (*p == '.') {
            directive += *p++;
            if (*p == '*') {
                ++p;
                directive += '0';
            } else {
                while (*p >= '0' && *p <= '9') directive += *p++;
            }
        }
        while (*p && std::strchr("hlLqjzt", *p)) ++p;  // the zeros below have fixed widths
        const char conversion = *p;
        if (!conversion) break;
        ++p;
        directive += conversion;
        switch (conversion) {
        case 'd': case 'i': case 'u': case 'o': case 'x': case 'X':
            // Widest integer: a zero of the width the conversion reads.
            directive.insert(directive.size() - 1, "ll");
            out += QString::asprintf(directive.c_str(), 0ll);
            break;
        case 'c':
            out += QString::asprintf(directive.c_str(), 0);
            break;
        case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
            out += QString::asprintf(directive.c_str(), 0.0);
            break;
        case 's':
            out += QString::asprintf(directive.c_str(), "");
            break;
        case 'p':
            out += QString::asprintf(directive.c_str(), static_cast<void*>(nullptr));
            break;
        case 'n':
            break;
        default:
            out += QString::fromUtf8(directive.c_str());
            break;
        }
    }
    return out;
}

}  // namespace kvqt::members
