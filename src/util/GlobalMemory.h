// Movable global memory blocks held for a scope: TGlobalLock keeps a block locked and gives its
// contents as a typed pointer, TGlobalBlock owns a block and frees it unless it is handed over.
// Header only, so that every library and plug-in built apart from the program can use them.
#pragma once

#include "winport.h"

// A block locked from construction to destruction (or Unlock). The pointer is null when there is
// no block or it cannot be locked; test the lock before using it.
template <typename T = BYTE>
class TGlobalLock {
 public:
  TGlobalLock() = default;
  explicit TGlobalLock(HGLOBAL block)
      : block_(block), data_(block ? static_cast<T*>(GlobalLock(block)) : nullptr) {}
  ~TGlobalLock() { Unlock(); }
  TGlobalLock(TGlobalLock&& other) noexcept : block_(other.block_), data_(other.data_) { other.data_ = nullptr; }
  TGlobalLock& operator=(TGlobalLock&& other) noexcept {
    if (this != &other) {
      Unlock();
      block_ = other.block_;
      data_ = other.data_;
      other.data_ = nullptr;
    }
    return *this;
  }
  TGlobalLock(const TGlobalLock&) = delete;
  TGlobalLock& operator=(const TGlobalLock&) = delete;

  explicit operator bool() const { return data_ != nullptr; }
  T* get() const { return data_; }
  T* operator->() const { return data_; }
  // The size of the block (0 without one).
  SIZE_T Bytes() const { return block_ ? GlobalSize(block_) : 0; }
  // Lets the block go before the end of the scope, so that it can be resized, freed or handed over.
  void Unlock() {
    if (data_) GlobalUnlock(block_);
    data_ = nullptr;
  }

 private:
  HGLOBAL block_ = nullptr;
  T* data_ = nullptr;
};

// A block owned for a scope: freed by the destructor unless Release hands it over. Declare it
// before the locks on it, so that they are let go first.
class TGlobalBlock {
 public:
  TGlobalBlock() = default;
  explicit TGlobalBlock(HGLOBAL block) : block_(block) {}
  ~TGlobalBlock() { Reset(); }
  TGlobalBlock(TGlobalBlock&& other) noexcept : block_(other.Release()) {}
  TGlobalBlock& operator=(TGlobalBlock&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  TGlobalBlock(const TGlobalBlock&) = delete;
  TGlobalBlock& operator=(const TGlobalBlock&) = delete;

  explicit operator bool() const { return block_ != nullptr; }
  HGLOBAL get() const { return block_; }
  // Gives the block up to the caller, who frees it from now on.
  HGLOBAL Release() {
    HGLOBAL block = block_;
    block_ = nullptr;
    return block;
  }
  // Frees the block held and takes block (none by default) instead.
  void Reset(HGLOBAL block = nullptr) {
    if (block_ && block_ != block) GlobalFree(block_);
    block_ = block;
  }

 private:
  HGLOBAL block_ = nullptr;
};
