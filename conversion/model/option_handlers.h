/*
 * Declares the option handlers with one common signature, so that a row of the option table can
 * point to any of them and they can all be called alike. One call deals with one use of an option;
 * a repeated option is a repeated call on the same builder.
 */
#pragma once

// The code of the options of docker run with a shape of their own: the `handle` of their
// row in the option table (run_options.cpp). Each reads one value into the container that
// the builder is making.

namespace conversion {

// Only references and pointers to these two appear below, so their names are enough and their
// headers are not needed here.
class ContainerBuilder;
struct Word;

namespace handlers {

// Apart from no_healthcheck, the handlers dereference value without a test, so the caller must
// pass a word.
void publish(ContainerBuilder& builder, const Word* value);
void volume(ContainerBuilder& builder, const Word* value);
void restart(ContainerBuilder& builder, const Word* value);
void log_driver(ContainerBuilder& builder, const Word* value);
void log_option(ContainerBuilder& builder, const Word* value);
void name(ContainerBuilder& builder, const Word* value);
void environment(ContainerBuilder& builder, const Word* value);
void env_file(ContainerBuilder& builder, const Word* value);
void entrypoint(ContainerBuilder& builder, const Word* value);
void add_host(ContainerBuilder& builder, const Word* value);
void memory_swap(ContainerBuilder& builder, const Word* value);
void network(ContainerBuilder& builder, const Word* value);
// This and the next three write to the builder's pending fields, not to the container.
void network_alias(ContainerBuilder& builder, const Word* value);
void ipv4_address(ContainerBuilder& builder, const Word* value);
void ipv6_address(ContainerBuilder& builder, const Word* value);
void link_local_ip(ContainerBuilder& builder, const Word* value);
void mount(ContainerBuilder& builder, const Word* value);
void gpus(ContainerBuilder& builder, const Word* value);
void ulimit(ContainerBuilder& builder, const Word* value);
void health_command(ContainerBuilder& builder, const Word* value);
void health_interval(ContainerBuilder& builder, const Word* value);
void health_timeout(ContainerBuilder& builder, const Word* value);
void health_retries(ContainerBuilder& builder, const Word* value);
void health_start_period(ContainerBuilder& builder, const Word* value);
void health_start_interval(ContainerBuilder& builder, const Word* value);
// The one handler here that takes a null value, which stands for the flag without =VALUE.
void no_healthcheck(ContainerBuilder& builder, const Word* value);
void stop_timeout(ContainerBuilder& builder, const Word* value);
void blkio_weight(ContainerBuilder& builder, const Word* value);
void blkio_weight_device(ContainerBuilder& builder, const Word* value);
void device_read_bps(ContainerBuilder& builder, const Word* value);
void device_read_iops(ContainerBuilder& builder, const Word* value);
void device_write_bps(ContainerBuilder& builder, const Word* value);
void device_write_iops(ContainerBuilder& builder, const Word* value);
void secret(ContainerBuilder& builder, const Word* value);

} // namespace handlers

} // namespace conversion
