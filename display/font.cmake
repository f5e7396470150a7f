# Placeholder until the console-font conversion lands: no generated source.
set(FONT_DATA_SOURCE "")
