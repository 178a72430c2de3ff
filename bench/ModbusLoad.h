/*
 * Times libmodbus requests one by one and reports latency percentiles and throughput. Both load
 * functions open their connections through the same helper and return one result type, in which a
 * failed request adds to the error count but leaves no latency. The write load runs on the calling
 * thread; the read load gives each client thread its own connection and result slot, then merges
 * the slots after joining.
 */
#pragma once
// Modbus TCP client load for the benchmarks: libmodbus clients, each on a
// thread of its own, a bounded number of requests each, every request timed.
// Only for loopback or the test LAN's addresses.

#include <modbus.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

struct ModbusLoadResult
{
    std::vector<double> latenciesMs;
    int errors = 0;
    double seconds = 0;

    double percentile(double p) const
    {
        // Without this return, the size minus one below would wrap around and the lookup would
        // throw.
        if (latenciesMs.empty())
            return 0;
        std::vector<double> sorted = latenciesMs;
        std::sort(sorted.begin(), sorted.end());
        // The cap keeps 100 inside the list: of 10 samples, p 50 takes index 5, the sixth
        // smallest, while p 100 gives 10 and is cut to 9, the maximum.
        const size_t at = std::min(sorted.size() - 1, size_t(p / 100.0 * double(sorted.size())));
        return sorted.at(at);
    }

    void print(const char *label) const
    {
        std::printf("%s: %zu requests, %d errors, %.2f s, %.0f requests/s; ms p50 %.3f p95 %.3f p99 %.3f max %.3f\n", label,
                    latenciesMs.size(), errors, seconds, seconds > 0 ? double(latenciesMs.size()) / seconds : 0.0,
                    percentile(50), percentile(95), percentile(99), percentile(100));
    }
};

// Returns a connected context that the caller must close and free, or null after printing the
// reason; a failed context is freed here. The five-second response timeout keeps an unanswered
// request from blocking its thread for good.
inline modbus_t *modbusConnect(const std::string &host, int port)
{
    modbus_t *ctx = modbus_new_tcp(host.c_str(), port);
    if (!ctx)
        return nullptr;
    modbus_set_response_timeout(ctx, 5, 0);
    if (modbus_connect(ctx) != 0) {
        std::fprintf(stderr, "connect %s:%d: %s\n", host.c_str(), port, modbus_strerror(errno));
        modbus_free(ctx);
        return nullptr;
    }
    return ctx;
}

// Coil 1 of unit switched on and off in turn: each write is answered once
// the device confirmed it.
inline ModbusLoadResult modbusWrites(const std::string &host, int port, int unit, int rounds)
{
    ModbusLoadResult r;
    modbus_t *ctx = modbusConnect(host, port);
    if (!ctx) {
        // Counts every planned write as an error; seconds stays 0, which print turns into a rate
        // of 0.
        r.errors = rounds;
        return r;
    }
    modbus_set_slave(ctx, unit);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        // Address 0 on the wire is coil 1. Even rounds switch on, so an odd number of rounds ends
        // with an "on" write.
        const int rc = modbus_write_bit(ctx, 0, i % 2 == 0);
        const auto t1 = std::chrono::steady_clock::now();
        if (rc != 1)
            ++r.errors;
        else
            r.latenciesMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    modbus_close(ctx);
    modbus_free(ctx);
    return r;
}

// clients threads, requests each, over units 1..units: coils, discrete
// inputs, duties and the input registers in turn.
inline ModbusLoadResult modbusReads(const std::string &host, int port, int clients, int requests, int units)
{
    // Sized before any thread starts, so the references the threads take into it stay valid.
    std::vector<ModbusLoadResult> each(static_cast<size_t>(clients));
    std::vector<std::thread> threads;
    // Unlike the write load, this time span also covers connecting.
    const auto start = std::chrono::steady_clock::now();
    for (int c = 0; c < clients; ++c) {
        // c is copied because the loop goes on changing it while the threads run.
        threads.emplace_back([&, c] {
            ModbusLoadResult &r = each[size_t(c)];
            modbus_t *ctx = modbusConnect(host, port);
            if (!ctx) {
                r.errors = requests;
                return;
            }
            uint8_t bits[8];
            uint16_t registers[8];
            for (int i = 0; i < requests; ++i) {
                // Needs units above 0. With 4 clients and 3 units, client 0 asks units 1, 2, 3 in
                // turn.
                modbus_set_slave(ctx, 1 + (i * clients + c) % units);
                const auto t0 = std::chrono::steady_clock::now();
                int rc = 0;
                switch (i % 4) {
                case 0: rc = modbus_read_bits(ctx, 0, 4, bits) == 4; break;
                case 1: rc = modbus_read_input_bits(ctx, 0, 4, bits) == 4; break;
                case 2: rc = modbus_read_registers(ctx, 0, 2, registers) == 2; break;
                default: rc = modbus_read_input_registers(ctx, 0, 4, registers) == 4; break;
                }
                const auto t1 = std::chrono::steady_clock::now();
                // rc is 1 only if the full count asked for came back.
                if (rc)
                    r.latenciesMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
                else
                    ++r.errors;
            }
            modbus_close(ctx);
            modbus_free(ctx);
        });
    }
    for (std::thread &t : threads)
        t.join();
    ModbusLoadResult all;
    all.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const ModbusLoadResult &r : each) {
        all.latenciesMs.insert(all.latenciesMs.end(), r.latenciesMs.begin(), r.latenciesMs.end());
        all.errors += r.errors;
    }
    return all;
}
