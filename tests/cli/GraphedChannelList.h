#pragma once

// The list of channels with a graph as kestrova-cli prints it after a wrong channel name,
// one line a channel with all its names: bars and line print the same list.

#include <string>

namespace kestrova::testing {

inline const std::string kGraphedChannelList =
    "  Spin, spin_period_msec, \"Spin Period\"\n"
    "  SunAngle, sun_angle_deg, \"Sun Angle\"\n"
    "  SunAmp, solar_current_mA, \"Solar Current\"\n"
    "  BatAmp, battery_current_mA, \"Battery Current\"\n"
    "  BatAVol, battery_voltage_V, \"Battery Voltage\"\n"
    "  BatBVol, battery_middle_voltage_V, \"Battery Middle Voltage\"\n"
    "  BusVol, bus_voltage_V, \"Bus Voltage\"\n"
    "  Vol5, plus5v_stabilizer_voltage_V, \"+5V Stabilizer Voltage\"\n"
    "  Vol_5, minus5v_stabilizer_voltage_V, \"-5V Stabilizer Voltage\"\n"
    "  Vol10, plus10v_stabilizer_voltage_V, \"+10V Stabilizer Voltage\"\n"
    "  AnalWatt, analog_tx_power_mW, \"Analog Tx Power\"\n"
    "  DegiWatt, digital_tx_power_mW, \"Digital Tx Power\"\n"
    "  BatTemp, ButTemp, battery_cell_temp_C, \"Battery Cell Temp.\"\n"
    "  KouTemp1, structure_temp_1_C, \"Structure Temp. 1\"\n"
    "  KouTemp2, structure_temp_2_C, \"Structure Temp. 2\"\n"
    "  KouTemp3, structure_temp_3_C, \"Structure Temp. 3\"\n"
    "  KouTemp4, structure_temp_4_C, \"Structure Temp. 4\"\n"
    "  SunTemp1, solar_panel_temp_1_C, \"Solar Panel Temp. 1\"\n"
    "  SunTemp2, solar_panel_temp_2_C, \"Solar Panel Temp. 2\"\n"
    "  SunTemp3, solar_panel_temp_3_C, \"Solar Panel Temp. 3\"\n"
    "  DegiTemp, digital_tx_temp_C, \"Digital Tx Temp.\"\n";

}  // namespace kestrova::testing
