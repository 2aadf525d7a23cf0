#pragma once

#include <cstdint>

#include "support/HLock.h"

// Singly linked list of item pointers. It owns its nodes, not the items.
// Only Append is locked; the other operations are used by one thread at a time.
template <typename T>
class HList {
 public:
  HList() = default;
  virtual ~HList() { Clear(); }
  HList(const HList&) = delete;
  HList& operator=(const HList&) = delete;

  bool Append(T* item) {
    Node* node = new Node{item, nullptr};
    if (!lock.Lock()) {
      delete node;
      return false;
    }
    if (tail) {
      tail->next = node;
    } else {
      head = node;
    }
    tail = node;
    ++count;
    lock.Unlock();
    return true;
  }

  void Rewind() { cursor = head; }

  T* Next() {
    if (!cursor) return nullptr;
    T* item = cursor->item;
    cursor = cursor->next;
    return item;
  }

  int32_t Count() const { return count; }

  void Clear() {
    while (head) {
      Node* next = head->next;
      delete head;
      head = next;
    }
    tail = cursor = nullptr;
    count = 0;
  }

 private:
  struct Node {
    T* item;
    Node* next;
  };
  Node* head = nullptr;
  Node* tail = nullptr;
  Node* cursor = nullptr;
  HLock lock;
  int32_t count = 0;
};
