#pragma once
// The drive box and the directory box. On this system a "drive" is a
// mounted volume: the drive box lists the mounted volumes and hands back the
// chosen one's root folder; the directory box is a folder tree.
#include <QComboBox>
#include <QTreeView>

class QFileSystemModel;

namespace kv {

class DriveBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveBox(QWidget *parent = nullptr);
    // The chosen volume's root folder.
    QString drive() const;
    // Chooses the volume that holds `path`, raising no event.
    void setDriveOf(const QString &path);
    // Lists the volumes mounted now (a stick plugged in since shows up).
    void refreshVolumes();
Q_SIGNALS:
    void driveChanged(const QString &root); // the user chose another volume
protected:
    void showPopup() override;
};

class DirectoryBox : public QTreeView {
    Q_OBJECT
public:
    explicit DirectoryBox(QWidget *parent = nullptr);
    QString directory() const { return m_directory; }
    // Moves the box to a folder (expanded and shown), raising no event.
    void setDirectory(const QString &path);
Q_SIGNALS:
    void directoryChanged(const QString &path); // the user picked a folder
    void leftButtonDown();
protected:
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
private:
    void reveal();
    QFileSystemModel *m_model;
    QString m_directory;
    int m_settingByCode = 0;
    bool m_revealPending = false;
};

} // namespace kv
