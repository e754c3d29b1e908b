// The live objects a script meets: a shown main window with a widget of
// every class, models with views, item widgets with items, documents with
// their cursors, blocks, fragments, tables and lists, painters on images,
// containers with content, the application object, and an instance of every
// other type the factory lists (default-made where nothing better exists).
// Results of calls join them. Every object has a label that names it in an
// action ("QTableWidget#1", "r42"); the scene is the same in every process.
#pragma once

#include <QPointer>

#include <climits>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QMainWindow;
class QObject;
class QPainter;
class QWidget;

namespace fuzz {

struct Object {
    std::string label;
    int type = -1;                // catalogue type
    void* instance = nullptr;
    bool qobject = false;
    QPointer<QObject> alive;      // QObjects: null once deleted
    long usableUntil = LONG_MAX;  // a pointer into storage: last call index that may use it
    bool paint = false;           // valid only inside the paint probe's paint event

    bool Alive() const { return !qobject || !alive.isNull(); }
};

class Scene
{
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Adds an object under a type name the factory lists; returns its index.
    int Add(const std::string& typeName, void* instance, QObject* object = nullptr);
    // A QObject under the nearest type name of its class that the factory lists.
    int AddObject(QObject* object);
    // A result of call `index`: label "r<index>".
    int AddResult(long index, const std::string& typeName, void* instance, QObject* object, long usableUntil);

    const Object* Find(const std::string& label) const;

    std::vector<Object> objects;
    std::map<std::string, int> byLabel;

    // Parents of what the makers create.
    QPointer<QMainWindow> window;  // a call may hand it to an owner that deletes it
    QWidget* board = nullptr;      // shown; every plain widget lives on it
    QObject* root = nullptr;       // parent of the non-widget QObjects
    QPointer<QWidget> paintProbe;  // calls on its painter run in its paint event (gone with its window)
    QPainter* paintPainter = nullptr;  // the probe's painter while it paints
    std::function<void()> paintCall;   // what the probe's next paint event runs

private:
    void BuildContent();
    std::map<std::string, int> m_counts;
};

}  // namespace fuzz
