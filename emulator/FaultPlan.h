#pragma once

#include <map>

// Faults a test has planned for the virtual module, keyed by the number of the host's
// output report they hit (counted from 1).
class FaultPlan {
 public:
  enum class Fault {
    UnplugAfter,      // leave the bus as report N arrives; it is logged, not acted on
    SwallowReply,     // act on report N but send no answer
    MalformedReply,   // answer report N with its reply's id alone (a one-byte report)
    UnexpectedReply,  // answer report N with a report of id 0x04, which nobody asks for
    FailWrites,       // refuse report N and every later one (write error, module stays)
    CorruptReply,     // answer report N with its reply's bytes inverted after what repeats the
                      // request (id, address, count; the id alone for other replies)
    LateReply,        // hold report N's answer back and send it just before the next report's
    StaleEcho,        // before report N's answer, send the previous report's answer again
    DropWrite,        // answer the memory write N as usual but leave the memory as it was
    SpoilLastByte,    // answer the memory write N as usual but keep its final byte inverted
  };

  void Plan(Fault fault, int reportNumber);
  void Clear();
  // Whether the fault hits report n. FailWrites also hits every later report.
  bool Hits(Fault fault, int reportNumber) const;

 private:
  std::multimap<Fault, int> planned;
};
