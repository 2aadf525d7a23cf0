#pragma once

#include <string>

#include "server/ClientSession.h"

// Sends bytes as the client and returns what the server answered to them alone.
inline std::string Say(ClientSession& client, const std::string& bytes) {
  client.Output().clear();
  client.Receive(bytes.data(), bytes.size());
  std::string answer = client.Output();
  client.Output().clear();
  return answer;
}
