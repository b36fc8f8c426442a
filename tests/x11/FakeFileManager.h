#pragma once

#include <vector>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QStringList>

namespace tavrilune::testing {

// A file manager on a test's bus that records what it is asked to show and answers only
// when told.
class FakeFileManager final : public QDBusVirtualObject {
public:
    std::vector<QStringList> shown;
    std::vector<QDBusMessage> heldReplies;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        if (message.member() != "ShowItems") {
            return false;
        }
        shown.push_back(message.arguments().value(0).toStringList());
        heldReplies.push_back(message.createReply());
        return true;
    }
};

} // namespace tavrilune::testing
