#pragma once

// The archive's tables: the frozen column names of the group table, and the migrations
// that take an archive from one schema version to the next. Only the archive's own files
// include it.

#include <array>
#include <string>

#include "archive/Archive.h"

namespace kestrova::archive {

// Column names of the status items (in the group table up to schema 4, in status_set from
// schema 5) and of the channels (in the group table), frozen with the schema: index i of
// GroupRecord holds the value of column i. A new channel or item means a new schema
// version.
inline constexpr std::array<const char*, kStatusItemCount> kStatusColumns = {
    "main_relay",
    "dcm",
    "sram",
    "packet",
    "jta",
    "jtd",
    "gas",
    "sas",
    "uvc",
    "uvc_level",
    "pcu_mode",
    "pcu_level",
    "battery_mode",
    "battery_logic",
    "data_collect_mode",
    "data_replay_mode",
    "packet_mode_hk",
    "packet_mode_data",
    "digitalker_mode",
    "digital_tx",
    "cw_telemetry",
};
inline constexpr std::array<const char*, kArchiveChannelCount> kChannelColumns = {
    "spin_period_msec",
    "sun_angle_deg",
    "solar_current_mA",
    "battery_current_mA",
    "battery_voltage_V",
    "battery_middle_voltage_V",
    "bus_voltage_V",
    "plus5v_stabilizer_voltage_V",
    "minus5v_stabilizer_voltage_V",
    "plus10v_stabilizer_voltage_V",
    "analog_tx_power_mW",
    "digital_tx_power_mW",
    "battery_cell_temp_C",
    "structure_temp_1_C",
    "structure_temp_2_C",
    "structure_temp_3_C",
    "structure_temp_4_C",
    "gas_x_nT",
    "gas_z_nT",
    "solar_panel_temp_1_C",
    "solar_panel_temp_2_C",
    "solar_panel_temp_3_C",
    "digital_tx_temp_C",
};

// The archive's task of building its file again (VACUUM) once an upgrade has changed its
// tables, kept in archive_task until done, so that a VACUUM a full disk or a kill stopped
// is done at a later opening.
inline constexpr const char* kVacuumTask = "vacuum";

// Migration i takes an archive from user_version i to i + 1: its SQL, then a step in code
// where SQL alone cannot do the work. Both run in the transaction of the version change,
// so an archive is always at one whole version.
struct Migration {
    std::string sql;
    int (*step)(sqlite3* db) = nullptr;  // returns an SQLite result code
};

// The migrations in order, the first creating an empty archive.
const std::array<Migration, kSchemaVersion>& Migrations();

}  // namespace kestrova::archive
