// Calls every wrapper member that takes an enumeration value with values no
// enumeration has, through the loaded plug-in, each member in a child process,
// and lists the members whose call crashed, was reported by a sanitizer,
// hung or left the instance unusable. A member is judged against its own
// call with 0 (or 1): what already fails so is listed apart, not as a finding.
// A setter whose getter reads back another value than it was given is listed
// too (STORED), for a look at what Qt kept.
//
// The members come from enum_members.py (enum_fuzz_cases.inc); an instance of
// each class is default-constructed (an abstract class: a concrete subclass).
// ENUM_FUZZ_FILTER=<text> limits the run to members whose name contains it.
#include <gtest/gtest.h>
#include <sanitizer/common_interface_defs.h>

#include <QtCore/QtCore>
#include <QtGui/QtGui>
#include <QtWidgets/QtWidgets>
#include <QtCore/private/qsettings_p.h>  // the settings-key maps' key type

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "member_fixture.h"

#define KV_WRAPPER_TYPE(w, cls, ...) using kvT_##cls = __VA_ARGS__;
#define KV_WRAPPER_ALIAS(w, cls, ...) using kvT_##cls = __VA_ARGS__;
#include "wrapper_types.inc"

using namespace members_test;

namespace {

// Where a class cannot be made as it is, the instance is one of these.
template <class T>
struct Concrete {
    using type = T;
};
#define KV_CONCRETE(T, U)  \
    template <>            \
    struct Concrete<T> {   \
        using type = U;    \
    };
KV_CONCRETE(QAbstractProxyModel, QSortFilterProxyModel)
KV_CONCRETE(QAbstractItemModel, QStandardItemModel)
KV_CONCRETE(QAbstractListModel, QStringListModel)
KV_CONCRETE(QAbstractTableModel, QStandardItemModel)
KV_CONCRETE(QAbstractItemView, QListView)
KV_CONCRETE(QAbstractButton, QPushButton)
KV_CONCRETE(QAbstractSlider, QSlider)
KV_CONCRETE(QAbstractItemDelegate, QStyledItemDelegate)
KV_CONCRETE(QLayout, QVBoxLayout)
KV_CONCRETE(QIODevice, QBuffer)
KV_CONCRETE(QPaintDevice, QImage)
#undef KV_CONCRETE

QImage& Canvas()
{
    static QImage* image = new QImage(64, 64, QImage::Format_ARGB32);
    return *image;
}

// The widget the last New made, painted after the call.
QWidget* g_widget = nullptr;

template <class T>
void* Made(T* p)
{
    if constexpr (std::is_base_of_v<QWidget, T>) g_widget = p;
    return p;
}

template <class T>
void* New()
{
    using U = typename Concrete<T>::type;
    g_widget = nullptr;
    if constexpr (std::is_same_v<T, QPainter>) {
        return new QPainter(&Canvas());
    } else if constexpr (std::is_same_v<T, QTextCursor>) {
        auto* doc = new QTextDocument(QStringLiteral("one two\nthree"));
        return new QTextCursor(doc);
    } else if constexpr (std::is_same_v<T, QTextBlock>) {
        auto* doc = new QTextDocument(QStringLiteral("one two\nthree"));
        return new QTextBlock(doc->firstBlock());
    } else if constexpr (std::is_same_v<T, QFontMetrics> || std::is_same_v<T, QFontMetricsF>) {
        return new T(QFont());
    } else if constexpr (std::is_same_v<T, QStyle> || std::is_same_v<T, QCommonStyle>) {
        return static_cast<T*>(QStyleFactory::create(QStringLiteral("Fusion")));
    } else if constexpr (std::is_base_of_v<T, U> && !std::is_abstract_v<U> &&
                         std::is_constructible_v<U> ) {
        return Made(static_cast<T*>(new U()));
    } else if constexpr (!std::is_abstract_v<U> && std::is_constructible_v<U, QObject*>) {
        return Made(static_cast<T*>(new U(nullptr)));
    } else {
        return nullptr;
    }
}

struct Object {
    const char16_t* type;
    void* (*make)();
};

struct Case {
    const char16_t* type;
    void* (*make)();
    const char* member;
    const char* kinds;
    const char* enums;
    const char* enumTypes;
    std::vector<Object> objects;
};

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
#include "enum_fuzz_cases.inc"
    };
    return cases;
}

// The values tried at each enumeration position: first the yardstick, 0, or
// 1 where 0 fails too (an enumeration that starts at 1, Qt::DayOfWeek).
int kValues[] = {0, -1, 33, 1000, 0x7fffffff, INT_MIN};
constexpr int kSteps = int(sizeof kValues / sizeof kValues[0]);

std::vector<int> Positions(const char* text)
{
    std::vector<int> out;
    for (const char* p = text; *p;) {
        out.push_back(atoi(p));
        while (*p && *p != ',') ++p;
        if (*p) ++p;
    }
    return out;
}

void CloseModals()
{
    // A message box without an escape button ignores close().
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->done(0);
    else if (QWidget* w = QApplication::activeModalWidget()) w->close();
    if (QWidget* w = QApplication::activePopupWidget()) w->close();
}

// The value the getter of a one-argument setter (C_setFoo -> C_foo) reads
// back, or `none` where the class has no such getter.
constexpr long long kNoGetter = LLONG_MIN;
long long ReadBack(IDispatch* self, const char* member)
{
    const char* set = strstr(member, "_set");
    if (!set || !set[4] || strchr(set + 4, '_')) return kNoGetter;
    std::string getter(member, size_t(set - member + 1));
    getter += char(tolower(set[4]));
    getter += set + 5;
    std::u16string wide(getter.begin(), getter.end());
    LPOLESTR names[] = {const_cast<LPOLESTR>(wide.c_str())};
    DISPID id = 0;
    if (FAILED(self->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return kNoGetter;
    Result r = Call(self, getter.c_str(), std::vector<VARIANT>{});
    if (FAILED(r.hr)) return kNoGetter;
    VARIANT v;
    VariantInit(&v);
    if (FAILED(VariantChangeType(&v, &r.value, 0, VT_I8))) return kNoGetter;
    return v.llVal;
}

// One call: a new instance, an exposer over it, the member with `value` at
// `position` (every other number 0), then the instance painted if a widget.
HRESULT Step(const Case& c, int position, int value, long long* readBack)
{
    void* instance = c.make();
    QWidget* widget = g_widget;
    CComPtr<IDispatch> self = Make(c.type, instance);
    if (!self) return E_UNEXPECTED;
    std::vector<CComPtr<IDispatch>> keep;
    std::vector<VARIANT> args;
    static int intSlot;
    static double doubleSlot;
    static LONG longSlot;
    static void* pointers[16];
    size_t object = 0;
    for (int i = 0; c.kinds[i]; ++i) {
        int v = i == position ? value : 0;
        switch (c.kinds[i]) {
        case 'i': args.push_back(Int(v)); break;
        case 'u': args.push_back(UInt(unsigned(v))); break;
        case 's': args.push_back(I2(short(v))); break;
        case 'w': args.push_back(UI2((unsigned short)v)); break;
        case 'b': args.push_back(UI1((unsigned char)v)); break;
        case 'l': args.push_back(I8(v)); break;
        case 'd': args.push_back(R8(0)); break;
        case 'f': args.push_back(R4(0)); break;
        case 't': args.push_back(Text("ab")); break;
        case 'n': args.push_back(RefInt(&(intSlot = 0))); break;
        case 'r': args.push_back(RefR8(&(doubleSlot = 0))); break;
        case 'k': args.push_back(RefI4(&(longSlot = 0))); break;
        case 'o': {
            const Object& o = c.objects[object++];
            CComPtr<IDispatch> d = o.make ? Make(o.type, o.make()) : nullptr;
            keep.push_back(d);
            args.push_back(Obj(d));
            break;
        }
        default: args.push_back(RefAddress(pointers)); break;
        }
    }
    Result r = Call(self, c.member, args);
    *readBack = SUCCEEDED(r.hr) && strcmp(c.kinds, "i") == 0 ? ReadBack(self, c.member) : kNoGetter;
    // A bad value a widget stored shows when it is laid out and painted.
    if (widget) {
        widget->resize(120, 80);
        widget->grab();
    }
    return r.hr;
}

enum class Outcome { Ok, Crash, Hang };

struct Report {
    Outcome outcome = Outcome::Ok;
    int step = 0;  // the step that failed
    std::string detail;
    std::vector<long> hrs;
    std::vector<std::string> notes;  // a setter's value that its getter reads back changed
};

// Runs steps [from, kSteps) of case c at `position` in a child process.
Report RunChild(const Case& c, int position, int from, int seconds)
{
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return {Outcome::Crash, from, "pipe", {}};
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(out[0]);
        close(err[0]);
        dup2(err[1], 2);
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, &CloseModals);
        closer.start(20);
        for (int s = from; s < kSteps; ++s) {
            char line[64];
            int n = snprintf(line, sizeof line, "start %d\n", s);
            (void)!write(out[1], line, size_t(n));
            long long back = kNoGetter;
            HRESULT hr = Step(c, position, kValues[s], &back);
            QCoreApplication::processEvents();
            n = snprintf(line, sizeof line, "done %d %ld %lld\n", s, long(hr), back);
            (void)!write(out[1], line, size_t(n));
        }
        _exit(0);
    }
    close(out[1]);
    close(err[1]);
    Report report;
    std::string text, errors;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool hung = false;
    for (;;) {
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        int left = int(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        if (left <= 0) {
            hung = true;
            break;
        }
        if (poll(fds, 2, left) <= 0) continue;
        char buf[4096];
        bool open = false;
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP))) {
                open = true;
                continue;
            }
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                (i ? errors : text).append(buf, size_t(n));
                open = true;
            }
        }
        if (!open) break;
    }
    if (hung) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(out[0]);
    close(err[0]);
    int started = from - 1;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) break;
        int s = 0;
        long hr = 0;
        long long back = 0;
        if (sscanf(text.c_str() + at, "start %d", &s) == 1) started = s;
        if (sscanf(text.c_str() + at, "done %d %ld %lld", &s, &hr, &back) == 3) {
            report.hrs.push_back(hr);
            if (back != kNoGetter && back != kValues[s] && s > 0)
                report.notes.push_back("value " + std::to_string(kValues[s]) + " reads back as " + std::to_string(back));
        }
        at = end + 1;
    }
    bool clean = !hung && WIFEXITED(status) && WEXITSTATUS(status) == 0 && int(report.hrs.size()) == kSteps - from;
    // A sanitizer's report that did not end the child (UBSan going on) also counts,
    // except a load of a value outside an enumeration, which is no fault by itself.
    static const std::string kEnumLoad = "runtime error: load of value";
    size_t at = errors.find("runtime error:");
    while (at != std::string::npos && errors.compare(at, kEnumLoad.size(), kEnumLoad) == 0 &&
           errors.find("which is not a valid value for type", at) < errors.find('\n', at))
        at = errors.find("runtime error:", at + 1);
    if (clean && at == std::string::npos && errors.find("ERROR: AddressSanitizer") == std::string::npos) return report;
    report.outcome = hung ? Outcome::Hang : Outcome::Crash;
    report.step = started < from ? from : started;
    size_t first = errors.find("ERROR: AddressSanitizer");
    if (first == std::string::npos) first = at;
    if (first == std::string::npos) first = errors.find("QFATAL");
    if (first == std::string::npos && !errors.empty()) first = errors.size() > 400 ? errors.size() - 400 : 0;
    report.detail = first == std::string::npos ? std::string() : errors.substr(first, 400);
    if (WIFSIGNALED(status)) report.detail = "signal " + std::to_string(WTERMSIG(status)) + " " + report.detail;
    return report;
}

TEST(EnumFuzz, MembersTakeValuesNoEnumerationHas)
{
    const char* filter = getenv("ENUM_FUZZ_FILTER");
    const char* secondsText = getenv("ENUM_FUZZ_SECONDS");
    int seconds = secondsText ? atoi(secondsText) : 20;
    int tried = 0, baseline = 0;
    std::vector<std::string> findings;
    for (const Case& c : Cases()) {
        if (filter && !strstr(c.member, filter)) continue;
        for (int position : Positions(c.enums)) {
            ++tried;
            int from = 0;
            kValues[0] = 0;
            while (from < kSteps) {
                Report r = RunChild(c, position, from, seconds);
                for (const std::string& note : r.notes) printf("STORED %s: %s\n", c.member, note.c_str());
                if (r.outcome == Outcome::Ok) break;
                std::string what = std::string(c.member) + " arg " + std::to_string(position) + " (" + c.enumTypes +
                                   ") value " + std::to_string(kValues[r.step]) + ": " +
                                   (r.outcome == Outcome::Hang ? "hang" : "crash") + " " + r.detail;
                if (r.step == 0 && kValues[0] == 0) {
                    kValues[0] = 1;
                    continue;
                }
                if (r.step == 0) {
                    ++baseline;
                    printf("BASELINE %s\n", what.c_str());
                    break;
                }
                printf("FINDING %s\n", what.c_str());
                findings.push_back(what);
                from = r.step + 1;
            }
        }
        fflush(stdout);
    }
    printf("enum fuzz: %d enumeration arguments tried, %d fail already with 0 and 1, %zu findings\n", tried, baseline,
           findings.size());
    EXPECT_TRUE(findings.empty()) << findings.size() << " members misbehave with values outside their enumeration";
}

}  // namespace
