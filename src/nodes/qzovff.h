#pragma once
// Stateless base of every node; carries the node model's static functions.
class QZOVff
{
public:
    virtual ~QZOVff() = default;
};
