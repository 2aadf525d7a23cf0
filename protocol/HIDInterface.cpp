/*
 * Attach and Detach register this object as its channel's report sink and withdraw it, when there
 * is a channel.
 */
#include "protocol/HIDInterface.h"

#include "hid/HIDDevice.h"

HIDInterface::~HIDInterface() { Detach(); }

void HIDInterface::Attach() {
  if (channel) channel->SetReportSink(this);
}

void HIDInterface::Detach() {
  if (channel) channel->SetReportSink(nullptr);
}
