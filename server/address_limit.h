#pragma once
// How many connections each address holds, so that one address cannot take them all.
#include <memory>
#include <string>
#include <unordered_map>

class AddressLimit {
 public:
  // 0 places no limit.
  explicit AddressLimit(std::size_t perAddress) : perAddress_(perAddress) {}

  // Held by a connection while it lives; releases its place on destruction.
  class Ticket {
   public:
    Ticket(AddressLimit& limit, std::string address)
        : limit_(&limit), address_(std::move(address)) {}
    Ticket(Ticket&& other) noexcept : limit_(other.limit_), address_(std::move(other.address_)) {
      other.limit_ = nullptr;
    }
    Ticket& operator=(Ticket&&) = delete;
    ~Ticket() {
      if (limit_) limit_->release(address_);
    }

   private:
    AddressLimit* limit_;
    std::string address_;
  };

  // A ticket for one more connection from the address, or none when it holds its limit.
  std::unique_ptr<Ticket> admit(const std::string& address) {
    std::size_t& count = counts_[address];
    if (perAddress_ != 0 && count >= perAddress_) {
      if (count == 0) counts_.erase(address);
      return nullptr;
    }
    ++count;
    ++held_;
    return std::make_unique<Ticket>(*this, address);
  }

  // Connections held from every address.
  std::size_t held() const { return held_; }

 private:
  void release(const std::string& address) {
    --held_;
    auto found = counts_.find(address);
    if (found != counts_.end() && --found->second == 0) counts_.erase(found);
  }

  std::size_t perAddress_;
  std::size_t held_ = 0;
  std::unordered_map<std::string, std::size_t> counts_;
};
