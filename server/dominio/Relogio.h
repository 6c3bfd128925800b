#pragma once
#include <chrono>
#include <cstdint>

// Seconds since the Unix epoch; a seam so that tests can move time forward.
class IRelogio {
public:
    virtual ~IRelogio() = default;
    virtual int64_t Agora() const = 0;
};

class TRelogioSistema : public IRelogio {
public:
    int64_t Agora() const override
    {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
};
