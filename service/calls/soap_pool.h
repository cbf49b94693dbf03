// The pool of SOAP engine contexts through which every service call runs: twenty contexts made
// once, handed out first-in-first-out, given back finished.
#pragma once

#include <deque>
#include <memory>
#include <mutex>

struct soap;

class SoapPool {
  public:
    static constexpr int kCount = 20;
    static constexpr int kPoolTimeoutSeconds = 5;

    SoapPool();
    ~SoapPool();
    SoapPool(const SoapPool&) = delete;
    SoapPool& operator=(const SoapPool&) = delete;

    // Takes the context that has been free the longest. None, after the message "soap pool full!",
    // when all are held. The taker initialises it before use.
    soap* Acquire();
    // Finishes the context and puts it at the end of the free list. Contexts of other pools and
    // contexts already free are refused (false) rather than handed out twice.
    bool Release(soap* context);

    void Fill();
    // Frees every context in the free list. A context still held by someone is left alone (and
    // reported in the run log) so that its holder never uses freed memory.
    void Clear();

    int FreeCount() const;

  private:
    mutable std::mutex lock_;
    int count_ = 0;
    std::unique_ptr<soap[]> contexts_;
    std::deque<soap*> free_;
};

// The program's pool, made on first use and torn down at exit.
SoapPool& GlobalSoapPool();

// Finishes a context: its engine data released and its connection closed.
void FinishContext(soap* context);
