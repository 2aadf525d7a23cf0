/*
 * Builds the panel's four lines (headline, activity text, busy bar and permission hint) in a
 * centred column with stretch above and below, and each Show method rewrites those same widgets
 * for one state. ShowWaiting and ShowSwitching set the bar's range to 0..0 so it runs without end.
 * ShowSwitchProgress gives it a 0..1000 range, so the bar stays a measured bar until one of those
 * two methods is called again.
 */
#include "app/ConnectionPanel.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {
constexpr int kBusyWidth = 220;
}  // namespace

const char* ConnectionPanel::WaitingText() { return "Waiting for the module \u2014 plug it in"; }

ConnectionPanel::ConnectionPanel(QWidget* parent) : QWidget(parent) {
  notConnected = new QLabel(QString::fromUtf8(NotConnectedText()), this);
  notConnected->setAlignment(Qt::AlignCenter);
  activity = new QLabel(this);
  activity->setAlignment(Qt::AlignCenter);
  hint = new QLabel(QString::fromUtf8(PermissionHint()), this);
  hint->setAlignment(Qt::AlignCenter);
  hint->setTextInteractionFlags(Qt::TextSelectableByMouse);
  busy = new QProgressBar(this);
  busy->setRange(0, 0);  // no end known: the bar just runs
  busy->setTextVisible(false);
  busy->setFixedWidth(kBusyWidth);

  auto* layout = new QVBoxLayout(this);
  layout->addStretch(1);
  layout->addWidget(notConnected);
  layout->addSpacing(8);
  layout->addWidget(activity);
  layout->addWidget(busy, 0, Qt::AlignHCenter);
  layout->addSpacing(8);
  layout->addWidget(hint);
  layout->addStretch(1);
  // Every line keeps its room whether shown or not, so "Device not connected!" stays put.
  for (QWidget* part : {static_cast<QWidget*>(activity), static_cast<QWidget*>(busy), static_cast<QWidget*>(hint)}) {
    QSizePolicy policy = part->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    part->setSizePolicy(policy);
  }
  // Starting idle leaves the activity line empty and both the bar and the hint hidden.
  ShowIdle();
}

ConnectionPanel::~ConnectionPanel() = default;

void ConnectionPanel::ShowIdle() {
  notConnected->setText(QString::fromUtf8(NotConnectedText()));
  activity->clear();
  busy->hide();
  hint->hide();
}

void ConnectionPanel::ShowWaiting(bool permissionHint) {
  // The headline is written again because ShowSwitching may have replaced it with the switch's
  // own.
  notConnected->setText(QString::fromUtf8(NotConnectedText()));
  activity->setText(QString::fromUtf8(WaitingText()));
  busy->setRange(0, 0);
  busy->show();
  hint->setVisible(permissionHint);
}

void ConnectionPanel::ShowSwitching(const QString& headline, const QString& text) {
  notConnected->setText(headline);
  activity->setText(text);
  busy->setRange(0, 0);
  busy->show();
  hint->hide();
}

void ConnectionPanel::ShowSwitchProgress(const QString& text, int permille) {
  activity->setText(text);
  // With a range of 0..1000, permille is the value as it stands: 250 fills a quarter of the bar.
  busy->setRange(0, 1000);
  busy->setValue(permille);
  busy->show();
  hint->hide();
}
