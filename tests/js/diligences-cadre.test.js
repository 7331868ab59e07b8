// Services d'affichage de Zezevovovo (esc, sjJours, jxBadge, sjIso, animCount), chargés
// depuis les scripts servis, horloge fixée.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { chargerDiligences } = require('./diligences-charger');
const { attendreQue } = require('./charger');

// Une horloge arrêtée au jour donné (heure locale), le reste de Date inchangé.
function dateFixe(annee, mois, jour, heure = 10) {
  const maintenant = new Date(annee, mois - 1, jour, heure).getTime();
  return class extends Date {
    constructor(...a) { if (a.length) super(...a); else super(maintenant); }
    static now() { return maintenant; }
  };
}

function page(date = dateFixe(2026, 12, 16)) {
  return chargerDiligences({ globals: { Date: date } });
}

test('esc : les cinq caractères du balisage, et rien pour une valeur absente', () => {
  const w = page();
  const cas = [
    ['<a href="x">\'&', '&lt;a href=&quot;x&quot;&gt;&#39;&amp;'],
    [undefined, ''], [null, ''], [0, '0'], [false, 'false'], ['déjà &amp;', 'déjà &amp;amp;'],
  ];
  for (const [v, attendu] of cas) assert.equal(w.esc(v), attendu, String(v));
});


test('sjJours : jours entiers, changements d’heure compris', () => {
  const cas = [ // aujourd'hui, date, attendu
    [[2026, 12, 16], '2026-12-16', 0],
    [[2026, 12, 16], '2026-12-15', -1],
    [[2026, 12, 16], '2027-01-15', 30],
    [[2026, 12, 16], '2026-12-20T23:59:00', 4],   // seuls les dix premiers caractères comptent
    [[2026, 3, 28], '2026-03-30', 2],            // passage à l'heure d'été : 47 h
    [[2026, 10, 24], '2026-10-26', 2],           // retour à l'heure d'hiver : 49 h
  ];
  for (const [[a, m, j], iso, attendu] of cas) {
    assert.equal(page(dateFixe(a, m, j, 23)).sjJours(iso), attendu, `${iso} depuis ${a}-${m}-${j}`);
  }
  const w = page();
  for (const v of ['', undefined, '16/12/2026', 'demain']) assert.ok(Number.isNaN(w.sjJours(v)), String(v));
});

test('jxBadge : seuils d’urgence et textes', () => {
  const w = page();
  const cas = [
    ['2026-12-15', '<span class="jx jx-exp">Expiré</span>'],
    ['2026-12-16', '<span class="jx jx-urgent">Aujourd\'hui</span>'],
    ['2026-12-17', '<span class="jx jx-urgent" title="Dans 1 jour">dans 1\u00a0j</span>'],
    ['2026-12-23', '<span class="jx jx-urgent" title="Dans 7 jours">dans 7\u00a0j</span>'],
    ['2026-12-24', '<span class="jx jx-bientot" title="Dans 8 jours">dans 8\u00a0j</span>'],
    ['2027-01-15', '<span class="jx jx-bientot" title="Dans 30 jours">dans 30\u00a0j</span>'],
    ['2027-01-16', '<span class="jx jx-ok" title="Dans 31 jours">dans 31\u00a0j</span>'],
    ['', ''], [undefined, ''], ['pas une date', ''],
  ];
  for (const [d, attendu] of cas) assert.equal(String(w.jxBadge(d)), attendu, String(d));
});

test('sjIso : date locale complétée de zéros', () => {
  const w = page();
  assert.equal(w.sjIso(new Date(2026, 0, 5, 23, 30)), '2026-01-05');
  assert.equal(w.sjIso(new Date(2026, 11, 31, 0, 0)), '2026-12-31');
});

test('animCount : zéro tout de suite, grand nombre en espaces insécables, pas au-delà de la cible', async () => {
  const w = page();
  const el = { textContent: '' };
  w.animCount(el, 0, 400, ' €');
  assert.equal(el.textContent, '0 €');
  w.animCount(el, undefined, 400);
  assert.equal(el.textContent, '0');
  w.animCount(null, 5, 100); // sans élément : rien

  const vus = [];
  const suivi = { set textContent(v) { vus.push(v); }, get textContent() { return vus[vus.length - 1]; } };
  w.animCount(suivi, 1234567, 80, '');
  await attendreQue(() => suivi.textContent === '1\u00a0234\u00a0567', 'le compte au bout');
  assert.equal(suivi.textContent, '1\u00a0234\u00a0567');
  assert.ok(vus.length >= 2 && vus.length <= 6, vus.join(' | '));
  assert.ok(vus.every(v => !/\u202f/.test(v)));
  const nombres = vus.map(v => Number(v.replace(/\u00a0/g, '')));
  assert.deepEqual([...nombres].sort((a, b) => a - b), nombres); // monte sans jamais dépasser
  assert.ok(nombres.every(n => n <= 1234567));

  const court = { textContent: '' };
  w.animCount(court, 42, 0, ' j');       // durée nulle : une seule étape
  await attendreQue(() => court.textContent === '42 j', 'le compte en une étape');
  assert.equal(court.textContent, '42 j');
});

test('redessin des registres : accueil compris ou non, un dessin en panne n\'arrête pas les autres', () => {
  const cas = [ // options, dessins attendus
    [undefined, ['renderDash', 'renderSoc', 'renderCtr', 'renderLit', 'renderCons']],
    [{}, ['renderDash', 'renderSoc', 'renderCtr', 'renderLit', 'renderCons']],
    [{ accueil: false }, ['renderSoc', 'renderCtr', 'renderLit', 'renderCons']],
  ];
  for (const [options, attendus] of cas) {
    const w = page();
    const dessins = [];
    const erreurs = [];
    for (const nom of ['renderDash', 'renderSoc', 'renderCtr', 'renderLit', 'renderCons']) {
      w[nom] = { [nom]: () => { dessins.push(nom); if (nom === 'renderCtr') throw new Error('panne'); } }[nom];
    }
    w.console = { ...console, error: (...m) => erreurs.push(m.map(String).join(' ')) };
    w.sjCadre._sjRedessinerRegistres(options);
    assert.deepEqual(dessins, attendus, JSON.stringify(options));
    assert.deepEqual(erreurs, ['[SJ] renderCtr : Error: panne']);
  }
});
