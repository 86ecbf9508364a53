#pragma once

namespace ov {

// Uniform numbers in [0, 1) for drawing ticket ids and passwords.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual double next() = 0;
};

// The operating system's cryptographic source: a ticket's id and password
// cannot be foretold from earlier ones.
class SystemRandomSource : public RandomSource {
public:
    double next() override;
    static SystemRandomSource& instance();
};

} // namespace ov
