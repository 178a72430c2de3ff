// Modbus TCP clients against a running tarvexd, for bench_modbus.sh in the
// test LAN: coil writes to the device's confirmation, or reads from the
// mirror by several clients at once. Prints the figures; bounded.
// Usage: bench_modbus HOST PORT write UNIT ROUNDS
//        bench_modbus HOST PORT read CLIENTS REQUESTS UNITS
#include "ModbusLoad.h"

#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: bench_modbus HOST PORT write UNIT ROUNDS | read CLIENTS REQUESTS UNITS\n");
        return 2;
    }
    const std::string host = argv[1];
    const int port = std::atoi(argv[2]);
    if (std::strcmp(argv[3], "write") == 0 && argc >= 6) {
        const ModbusLoadResult r = modbusWrites(host, port, std::atoi(argv[4]), std::clamp(std::atoi(argv[5]), 1, 100000));
        r.print("coil writes to the device's confirmation");
        return r.errors == 0 ? 0 : 1;
    }
    if (std::strcmp(argv[3], "read") == 0 && argc >= 7) {
        const int clients = std::clamp(std::atoi(argv[4]), 1, 64);
        const ModbusLoadResult r =
            modbusReads(host, port, clients, std::clamp(std::atoi(argv[5]), 1, 1000000), std::max(1, std::atoi(argv[6])));
        std::printf("%d clients: ", clients);
        r.print("reads from the mirror");
        return r.errors == 0 ? 0 : 1;
    }
    std::fprintf(stderr, "usage: bench_modbus HOST PORT write UNIT ROUNDS | read CLIENTS REQUESTS UNITS\n");
    return 2;
}
