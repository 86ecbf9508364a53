#pragma once

namespace ov {

// One service that the server context hands out. It is never null: until the
// host or a test puts the real service in, it holds the service's stand-in,
// which does nothing and reports nothing found; putting in null brings the
// stand-in back. So no caller checks whether a service is there.
template <class T>
class ServiceSlot {
public:
    explicit ServiceSlot(T& standIn) : standIn_(&standIn), service_(&standIn) {}
    ServiceSlot(const ServiceSlot&) = delete;
    ServiceSlot& operator=(const ServiceSlot&) = delete;

    ServiceSlot& operator=(T* service)
    {
        service_ = service ? service : standIn_;
        return *this;
    }

    T* operator->() const { return service_; }
    T& operator*() const { return *service_; }
    // Where a plain pointer is asked for; it is never null.
    operator T*() const { return service_; }

    bool holdsStandIn() const { return service_ == standIn_; }

private:
    T* standIn_;
    T* service_;
};

} // namespace ov
