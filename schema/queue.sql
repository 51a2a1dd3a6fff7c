-- The sales queue the tills write: queued documents, their lines, payments
-- and the tills' cash sessions. This system only reads them and sets
-- KVENTA.kvenstatus (0 pending, 2 confirmed, -6 rejected).

CREATE TABLE KVENTA (
  kventip CHAR(7) NOT NULL,
  kvennro INTEGER NOT NULL,
  kvenstatus INTEGER,
  kvenTimeSt TIMESTAMP,
  kvensucu SMALLINT,
  kvenmoneda INTEGER,
  Nro_deudor INTEGER,
  ksescod CHAR(12),
  LogiWkSt CHAR(10),
  kvenpagomn DECIMAL(12,2),
  kvenafctip CHAR(7),
  kvenafcnro INTEGER,
  kvenobs CHAR(60),
  SCliNro SMALLINT,
  kvenCedula CHAR(14),
  kvenDir CHAR(80),
  kvenCotiza DECIMAL(12,4),
  kvenStatDG SMALLINT,
  kvenFirmaT CHAR(25),
  kvenFirmaF DATE,
  kvenIdResp DECIMAL(18,0),
  kvenSobre CHAR(40),
  kvenProvee INTEGER,
  KvenDigest CHAR(30),
  kvenAdenda VARCHAR(2500),
  kvenXML VARCHAR(120832),
  PRIMARY KEY (kventip, kvennro)
);

-- The polling cycle scans pending rows by time stamp.
CREATE INDEX KVENTA_PENDING ON KVENTA (kvenstatus, kvenTimeSt);
-- Rows without status or time stamp, which each pass counts: few, however
-- long the queue.
CREATE INDEX KVENTA_UNSCANNABLE ON KVENTA (kventip) WHERE kvenstatus IS NULL OR kvenTimeSt IS NULL;

CREATE TABLE KVENTA1 (
  kventip CHAR(7) NOT NULL,
  kvennro INTEGER NOT NULL,
  kvennrolin SMALLINT NOT NULL,
  Cod_prod DECIMAL(15,0),
  kvencantid DECIMAL(14,4),
  kvenprecio DECIMAL(12,2),
  kvenbonili DECIMAL(7,3),
  kvendtolin DECIMAL(6,2),
  kvenreclin DECIMAL(6,2),
  kPor_iva DECIMAL(5,2),
  kvenflag CHAR(1),
  kvenplazo INTEGER,
  kvenusuali SMALLINT,
  kvenlista INTEGER,
  MesaCod INTEGER,
  MozoCod INTEGER,
  MediCod INTEGER,
  kvenasotip CHAR(7),
  kvenasonro INTEGER,
  klinPagoHo DECIMAL(12,2),
  PRIMARY KEY (kventip, kvennro, kvennrolin)
);
-- The credit notes' lines of an invoice, which the confirmation of the next
-- note counts.
CREATE INDEX KVENTA1_ASO ON KVENTA1 (kvenasotip, kvenasonro);

CREATE TABLE KPAGO (
  kventip CHAR(7) NOT NULL,
  kvennro INTEGER NOT NULL,
  OpFiTipo CHAR(7) NOT NULL,
  kOpFiNro CHAR(14) NOT NULL,
  kOpFiEmitN INTEGER,
  kCod_moned SMALLINT,
  kOpFiImpor DECIMAL(12,2),
  PRIMARY KEY (kventip, kvennro, OpFiTipo, kOpFiNro)
);

CREATE TABLE KSESION (
  ksescod CHAR(12) NOT NULL,
  SucuCod SMALLINT,
  ksesini TIMESTAMP,
  UsuaCod SMALLINT,
  PRIMARY KEY (ksescod)
);
