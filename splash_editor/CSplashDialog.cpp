#include "splash_editor/CSplashDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

#include "splash_editor/CardHost.h"

CSplashDialog::CSplashDialog(CardHost& host, QWidget* parent) : QWidget(parent), host(host) {
  statusLine = new QLabel("---", this);
  progressBar = new QProgressBar(this);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(statusLine);
  layout->addWidget(progressBar);
}

CSplashDialog::~CSplashDialog() = default;
