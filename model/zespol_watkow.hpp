#pragma once
// A small team of persistent threads for the exact programmes: the calling thread and n - 1 others run
// one task together; the task starts and ends at a barrier, and within it the threads wait only for
// conditions (pieces of work done), so that one thread kept off its core does not hold the others up.
// Internal to the model.
//
// Only the C++ standard library (the Windows build has its threads through MinGW's winpthread). The
// barrier spins briefly before it sleeps: a task takes from microseconds to milliseconds, and a
// sleeping thread costs tens of microseconds to wake, while on a loaded machine a thread that only spins
// would take the core from the one it waits for.
//
// Every task runs with the caller's x87 control word on all threads: long double arithmetic is exact to
// the bit only when every thread rounds to the same 64-bit significand, and on Windows a thread the C
// runtime did not start itself may begin at 53 bits.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zmowy::szczegoly {

class ZespolWatkow {
public:
    /// n >= 1 threads in all, the caller being thread 0; n = 1 starts none.
    explicit ZespolWatkow(unsigned n) : n_(n < 1 ? 1 : n) {
        watki_.reserve(n_ - 1);
        try {
            for (unsigned i = 1; i < n; ++i)
                watki_.emplace_back([this, i] { Pracuj(i); });
        } catch (...) {
            // Not every thread started: those that did wait at the first barrier for n_ members, so the
            // caller arrives for itself and for each one missing, and they stop.
            Zakoncz(n_ - static_cast<unsigned>(watki_.size()));
            throw;
        }
    }

    ZespolWatkow(const ZespolWatkow&) = delete;
    ZespolWatkow& operator=(const ZespolWatkow&) = delete;

    ~ZespolWatkow() { Zakoncz(1); }

    unsigned Liczba() const { return n_; }

    /// Runs zadanie(i) on every thread i and returns when all of them have finished it; then rethrows
    /// the first exception any of them let out or reported (Zglos). Within the task the threads meet
    /// through conditions they wait for (CzekajAz), not at barriers.
    void Wykonaj(const std::function<void(unsigned)>& zadanie) {
        zadanie_ = &zadanie;
        slowo_x87_ = SlowoX87();
        blad_ = nullptr;
        blad_zgloszony_.store(false, std::memory_order_relaxed);
        Czekaj();
        Uruchom(0);
        Czekaj();
        zadanie_ = nullptr;
        if (blad_)
            std::rethrow_exception(blad_);
    }

private:
    /// Returns once every thread of the team has called it (the same number of times).
    void Czekaj() { Czekaj(1); }

    /// Arrives as `ile` members at once.
    void Czekaj(unsigned ile) {
        if (n_ == 1)
            return;
        const std::uint64_t p = pokolenie_.load(std::memory_order_acquire);
        if (przybyli_.fetch_add(ile, std::memory_order_acq_rel) + ile == n_) {
            // The last one: the count is reset before the generation moves on, so no thread passes this
            // barrier and reaches the next one before it is ready.
            przybyli_.store(0, std::memory_order_relaxed);
            {
                const std::lock_guard<std::mutex> zamek(mutex_);
                pokolenie_.store(p + 1, std::memory_order_release);
            }
            budzik_.notify_all();
            return;
        }
        for (int i = 0; i < 4000; ++i) {
            if (pokolenie_.load(std::memory_order_acquire) != p)
                return;
            if (i >= 3000)
                std::this_thread::yield();
            else
                Przerwa();
        }
        std::unique_lock<std::mutex> zamek(mutex_);
        budzik_.wait(zamek, [&] { return pokolenie_.load(std::memory_order_acquire) != p; });
    }

public:
    /// Keeps the first exception of this task, to be rethrown by Wykonaj, and raises Blad().
    void Zglos(std::exception_ptr e) { Zachowaj(std::move(e)); }

    /// Within a task: returns once `gotowe()` holds, which other threads of the team make true; spins
    /// briefly, then gives the core away between looks (the wait is for pieces of work already taken,
    /// so it is short unless the thread doing one is kept off its core).
    template <class Warunek>
    void CzekajAz(Warunek&& gotowe) {
        for (int i = 0; !gotowe(); ++i) {
            if (i >= 2000)
                std::this_thread::yield();
            else
                Przerwa();
        }
    }

    /// Whether some thread's phase has thrown in this task (the others may then skip their work).
    bool Blad() const { return blad_zgloszony_.load(std::memory_order_acquire); }

private:
    static std::uint16_t SlowoX87() {
        std::uint16_t slowo = 0;
#if defined(__x86_64__) || defined(__i386__)
        __asm__ volatile("fnstcw %0" : "=m"(slowo));
#endif
        return slowo;
    }

    static void UstawX87(std::uint16_t slowo) {
#if defined(__x86_64__) || defined(__i386__)
        __asm__ volatile("fldcw %0" : : "m"(slowo));
#else
        (void)slowo;
#endif
    }

    static void Przerwa() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    void Zachowaj(std::exception_ptr e) {
        const std::lock_guard<std::mutex> zamek(mutex_);
        if (!blad_)
            blad_ = std::move(e);
        blad_zgloszony_.store(true, std::memory_order_release);
    }

    void Uruchom(unsigned i) {
        if (i > 0)
            UstawX87(slowo_x87_);
        try {
            (*zadanie_)(i);
        } catch (...) {
            Zachowaj(std::current_exception());
        }
    }

    void Pracuj(unsigned i) {
        for (;;) {
            Czekaj();
            if (koniec_.load(std::memory_order_acquire))
                return;
            Uruchom(i);
            Czekaj();
        }
    }

    void Zakoncz(unsigned ile) {
        if (watki_.empty())
            return;
        koniec_.store(true, std::memory_order_release);
        Czekaj(ile);
        for (auto& w : watki_)
            w.join();
        watki_.clear();
    }

    unsigned n_;
    std::vector<std::thread> watki_;
    const std::function<void(unsigned)>* zadanie_ = nullptr;
    std::uint16_t slowo_x87_ = 0;
    std::exception_ptr blad_;
    std::atomic<bool> blad_zgloszony_{false};
    std::atomic<bool> koniec_{false};
    std::atomic<unsigned> przybyli_{0};
    std::atomic<std::uint64_t> pokolenie_{0};
    std::mutex mutex_;
    std::condition_variable budzik_;
};

} // namespace zmowy::szczegoly
