#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "app/panels/history/CoalescedCall.h"

#include "core/clipboard/FileRecordSupport.h"

namespace tavrilune {

// The summary a file record's card shows in its header (type, total size, whether files
// are gone). Worked out once per record id on the thumbnail cache's workers, never on
// the main thread, and kept while the id stays; a result for an earlier id is dropped.
class FileRecordSummaryLoader : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString recordId READ recordId WRITE setRecordId NOTIFY recordChanged FINAL)
    // The paths to inspect; the summary looks at the first 50 only.
    Q_PROPERTY(QStringList paths READ paths WRITE setPaths NOTIFY recordChanged FINAL)
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY summaryChanged FINAL)
    Q_PROPERTY(QString typeTitle READ typeTitle NOTIFY summaryChanged FINAL)
    // Empty when the files add up to nothing.
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY summaryChanged FINAL)
    Q_PROPERTY(bool isMissing READ isMissing NOTIFY summaryChanged FINAL)
    // What the file preview reads: { firstExists } once loaded, else null.
    Q_PROPERTY(QVariant summary READ summaryValue NOTIFY summaryChanged FINAL)

public:
    explicit FileRecordSummaryLoader(QObject* parent = nullptr);

    QString recordId() const { return recordId_; }
    void setRecordId(const QString& recordId);
    QStringList paths() const { return paths_; }
    void setPaths(const QStringList& paths);

    bool isLoaded() const { return summary_.has_value(); }
    QString typeTitle() const;
    QString sizeText() const;
    bool isMissing() const { return summary_ && summary_->isMissing; }
    QVariant summaryValue() const;

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void recordChanged();
    void summaryChanged();

private:
    void load();

    QString recordId_;
    QStringList paths_;
    bool isComplete_ = false;
    QString loadedRecordId_;
    quint64 generation_ = 0;
    std::optional<FileRecordSupport::FileRecordSummary> summary_;
    // A new record sets its id and its paths one after the other.
    CoalescedCall loadSoon_{*this, [this] { load(); }};
};

} // namespace tavrilune
